# The readers of the parts an open reads beside the body, over the corpus parts of each
# kind, beside the pull reader alone over the same bytes.
tavro_bench(parts SOURCES parts_bench.cpp DEPS oxml drawing xml)
