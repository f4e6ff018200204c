# The reader against expat on a large main document part built from the corpus at
# start-up. Expat is a benchmark-only dependency; the corpus archives are read with
# the corpus helper of the tests (linked into every benchmark), over the package
# layer's ZIP reader.
find_package(EXPAT REQUIRED)
tavro_bench(xml
  SOURCES xml_bench.cpp
  DEPS xml opc
  SYSTEM_DEPS EXPAT::EXPAT)
