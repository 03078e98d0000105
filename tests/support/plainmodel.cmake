# The plain model that the tests and the fuzzer check the program's model
# against. Included from both; QtCore and the core only.
if(NOT TARGET tobelu_plain_model)
  add_library(tobelu_plain_model STATIC ${CMAKE_CURRENT_LIST_DIR}/plainmodel.cpp)
  target_include_directories(tobelu_plain_model PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(tobelu_plain_model PUBLIC tobelu_core)
endif()
