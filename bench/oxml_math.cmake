# Reading and writing main document parts full of deeply nested equations, generated
# at start-up; the cost should grow with the part's size alone, whatever the depth.
tavro_bench(math SOURCES math_bench.cpp DEPS oxml)
