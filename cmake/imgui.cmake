# Dear ImGui, compiled from the sources fetched by scripts/fetch-imgui.sh.
if(NOT EXISTS "${VTL_IMGUI_DIR}/imgui.h")
  message(FATAL_ERROR "Dear ImGui sources not found in ${VTL_IMGUI_DIR}; run scripts/deps.sh first")
endif()

add_library(imgui STATIC
  ${VTL_IMGUI_DIR}/imgui.cpp
  ${VTL_IMGUI_DIR}/imgui_draw.cpp
  ${VTL_IMGUI_DIR}/imgui_tables.cpp
  ${VTL_IMGUI_DIR}/imgui_widgets.cpp
  ${VTL_IMGUI_DIR}/misc/cpp/imgui_stdlib.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${VTL_IMGUI_DIR} ${VTL_IMGUI_DIR}/misc/cpp)
target_compile_definitions(imgui PUBLIC IMGUI_USE_WCHAR32 IMGUI_DISABLE_OBSOLETE_FUNCTIONS IMGUI_DISABLE_OBSOLETE_KEYIO)

# The renderer (OpenGL3) backend, kept apart so that headless tests can link
# the toolkit without a window system. The platform side is the app's own
# (deck/src/app/input/pump.cpp).
add_library(imgui_backends STATIC
  ${VTL_IMGUI_DIR}/backends/imgui_impl_opengl3.cpp)
target_include_directories(imgui_backends SYSTEM PUBLIC ${VTL_IMGUI_DIR}/backends)
target_link_libraries(imgui_backends PUBLIC imgui PkgConfig::SDL2 OpenGL::GL ${CMAKE_DL_LIBS})
