# The reader against expat on a large main document part built from the corpus at
# start-up. Expat is a benchmark-only dependency; the corpus archives are read with
# the test-only ZIP reader of the XML tests.
find_package(EXPAT REQUIRED)
tavro_bench(xml
  SOURCES xml_bench.cpp ${PROJECT_SOURCE_DIR}/tests/cpp/xml/test_zip.cpp
  DEPS xml
  SYSTEM_DEPS EXPAT::EXPAT ZLIB::ZLIB)
target_include_directories(bench_xml PRIVATE ${PROJECT_SOURCE_DIR}/tests/cpp)
