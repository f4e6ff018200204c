# The reader against expat on a large main document part built from the corpus at
# start-up. Expat is a benchmark-only dependency; the corpus archives are read with
# the corpus helper of the XML tests, over the package layer's ZIP reader.
find_package(EXPAT REQUIRED)
tavro_bench(xml
  SOURCES xml_bench.cpp ${PROJECT_SOURCE_DIR}/tests/cpp/support/corpus_archives.cpp
  DEPS xml opc
  SYSTEM_DEPS EXPAT::EXPAT)
target_include_directories(bench_xml PRIVATE ${PROJECT_SOURCE_DIR}/tests/cpp)
