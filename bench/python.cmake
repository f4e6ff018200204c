# The baseline of document_bench.py: the package layer alone as a Python module, with
# the C++ stand-in for reading paragraphs. Only with the binding, whose Python it is
# built for.
if(TAVRO_PYTHON)
  find_package(Python 3.11 REQUIRED COMPONENTS Interpreter Development.SABIModule)
  Python_add_library(_tavro_package_bench MODULE USE_SABI 3.11 WITH_SOABI package_layer_module.cpp)
  target_compile_options(_tavro_package_bench PRIVATE ${TAVRO_WARNINGS})
  target_link_libraries(_tavro_package_bench PRIVATE tavro_opc tavro_document)
  # Linked as the module it is set against, with the same allocator.
  tavro_link_extension_module(_tavro_package_bench)
endif()
