# The alignment of two long signature lists, ours beside the whole table of counts.
tavro_bench(compare_alignment SOURCES compare_alignment_bench.cpp DEPS document)
