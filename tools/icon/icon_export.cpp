// Writes the game's window icon (drawn by render/window_icon.cpp, the same
// code the window uses) as PNG and BMP files, for desktop launchers and
// packaging.

#include "core/files.h"
#include "render/window_icon.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string EncodePng(const vx::TImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.Width);
  png.height = static_cast<png_uint_32>(image.Height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.Pixels.data(), 0, nullptr))
    return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.Pixels.data(), 0, nullptr))
    return {};
  out.resize(size);
  return out;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--out") {
    std::fprintf(stderr, "usage: %s --out <folder>\n", argv[0]);
    return 2;
  }
  const vx::fs::path folder = vx::Utf8ToPath(argv[2]);
  std::error_code ec;
  vx::fs::create_directories(folder, ec);
  const vx::TImage icon = vx::DrawWindowIcon();
  const std::string png = EncodePng(icon);
  std::string error;
  if (png.empty() || !vx::WriteFileAtomic(folder / "Vocalumen.png", png, &error) ||
      !vx::WriteFileAtomic(folder / "Vocalumen.bmp", vx::WindowIconBmp(), &error)) {
    std::fprintf(stderr, "cannot write the icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
