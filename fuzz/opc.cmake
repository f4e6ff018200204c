tavro_fuzzer(package SOURCE package_fuzzer.cpp DEPS opc)
tavro_fuzzer(deflate_walk SOURCE deflate_walk_fuzzer.cpp DEPS opc SYSTEM_DEPS ZLIB::ZLIB PkgConfig::LIBDEFLATE)
