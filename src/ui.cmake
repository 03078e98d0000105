# The window layer: the main window, its dialogs and the platform services,
# on top of the core. Every .cpp file under shell/ and dialogs/ belongs to it.
file(GLOB tobelu_ui_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/*.cpp)
file(GLOB tobelu_ui_resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.qrc)
if(NOT tobelu_ui_sources)
  return()
endif()
add_library(tobelu_ui STATIC ${tobelu_ui_sources} ${tobelu_ui_resources})
target_include_directories(tobelu_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tobelu_ui PUBLIC tobelu_core Qt6::Widgets)
set_target_properties(tobelu_ui PROPERTIES AUTORCC ON)

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
  add_executable(tobelu app/main.cpp)
  target_link_libraries(tobelu PRIVATE tobelu_ui)
endif()
