// Writes the game's icon (drawn by render/window_icon.cpp, the same code the
// window uses): the window icon as PNG and BMP files for the game folder,
// and the launcher icons in the freedesktop hicolor theme's sizes.

#include "core/files.h"
#include "render/window_icon.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Exports the icon in one of two modes picked by the arguments, drawing each image, encoding it in
// memory as RGB PNG with libpng's simplified API and writing the bytes with an atomic file write.
// Failures report through one error string that main prints, exiting 1 on a failed write and 2 on
// bad usage. Launcher export stops at the first size that fails.
constexpr int32_t kLauncherSizes[] = {16, 24, 32, 48, 64, 128, 256};

std::string EncodePng(const vx::TImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.Width);
  png.height = static_cast<png_uint_32>(image.Height);
  png.format = PNG_FORMAT_RGB;
  // The first call, with a null buffer, only asks libpng how many bytes are needed; the second
  // fills a buffer of that size, and the resize trims it to the final length.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.Pixels.data(), 0, nullptr))
    return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.Pixels.data(), 0, nullptr))
    return {};
  out.resize(size);
  return out;
}

bool WritePng(const vx::fs::path& file, const vx::TImage& image, std::string& error) {
  std::error_code ec;
  // A failure here is ignored on purpose, since the later write fails and reports it anyway.
  vx::fs::create_directories(file.parent_path(), ec);
  const std::string png = EncodePng(image);
  if (png.empty()) {
    error = "PNG encoding failed";
    return false;
  }
  return vx::WriteFileAtomic(file, png, &error);
}

bool WriteWindowIcon(const vx::fs::path& folder, std::string& error) {
  // The BMP is written only if the PNG succeeded.
  return WritePng(folder / "Vocalumen.png", vx::DrawWindowIcon(), error) &&
         vx::WriteFileAtomic(folder / "Vocalumen.bmp", vx::WindowIconBmp(), &error);
}

// <folder>/<N>x<N>/apps/<name>.png for every size.
bool WriteLauncherIcons(const vx::fs::path& folder, const std::string& name, std::string& error) {
  for (int32_t size : kLauncherSizes) {
    // For size 48 this gives <folder>/48x48/apps/<name>.png.
    const std::string side = std::to_string(size);
    if (!WritePng(folder / (side + "x" + side) / "apps" / (name + ".png"), vx::DrawIcon(size),
                  error))
      return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  std::string error;
  bool written;
  if (argc == 3 && mode == "--out")
    written = WriteWindowIcon(vx::Utf8ToPath(argv[2]), error);
  else if (argc == 4 && mode == "--hicolor")
    written = WriteLauncherIcons(vx::Utf8ToPath(argv[2]), argv[3], error);
  else {
    std::fprintf(stderr, "usage: %s --out <folder> | --hicolor <folder> <icon name>\n", argv[0]);
    return 2;
  }
  if (!written) {
    std::fprintf(stderr, "cannot write the icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
