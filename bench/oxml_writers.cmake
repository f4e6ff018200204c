# The model writers: one large main part, and every corpus part of the other modelled
# kinds; `--dump-to=DIR` writes their bytes instead, for a before/after comparison.
tavro_bench(writers SOURCES writers_bench.cpp DEPS oxml xml)
