add_executable(open_document ${CMAKE_CURRENT_LIST_DIR}/open_document.cpp)
target_compile_options(open_document PRIVATE ${TAVRO_WARNINGS})
target_link_libraries(open_document PRIVATE tavro_document)

add_executable(document_roundtrip ${CMAKE_CURRENT_LIST_DIR}/document_roundtrip.cpp)
target_compile_options(document_roundtrip PRIVATE ${TAVRO_WARNINGS})
target_link_libraries(document_roundtrip PRIVATE tavro_document)
