# Shaping through our shaping cache against HarfBuzz called directly on the same words.
tavro_bench(text_shaping SOURCES text_shaping_bench.cpp DEPS text)
