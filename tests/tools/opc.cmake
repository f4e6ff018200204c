add_executable(package_roundtrip ${CMAKE_CURRENT_LIST_DIR}/package_roundtrip.cpp)
target_compile_options(package_roundtrip PRIVATE ${TAVRO_WARNINGS})
target_link_libraries(package_roundtrip PRIVATE tavro_opc)
