tavro_fuzzer(font_face SOURCE font_face_fuzzer.cpp DEPS text)
