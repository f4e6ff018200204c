tavro_fuzzer(pdf_font SOURCE pdf_font_fuzzer.cpp DEPS pdf)
