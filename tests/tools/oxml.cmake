add_executable(model_roundtrip ${CMAKE_CURRENT_LIST_DIR}/model_roundtrip.cpp)
target_compile_options(model_roundtrip PRIVATE ${TAVRO_WARNINGS})
target_link_libraries(model_roundtrip PRIVATE tavro_oxml tavro_chart tavro_drawing tavro_opc)
