tavro_bench(package SOURCES package_bench.cpp DEPS opc SYSTEM_DEPS ZLIB::ZLIB)
