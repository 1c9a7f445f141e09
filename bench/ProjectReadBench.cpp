// Loads project files whose one attribute is 1 MB and 8 MB long: reading time should grow with
// the file's size, not with its square.
#include "app/engine/Project.h"
#include "app/persist/ProjectFile.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Times LoadProject on two generated files and prints both times with their ratio. SecondsToLoad
// writes a file whose comment attribute has the given length, loads it, deletes it and returns the
// seconds the load took.
double SecondsToLoad(size_t attributeBytes) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "linkmoor-read-bench.lmp").string();
    {
        // The inner block destroys the stream, which flushes and closes the file before the load
        // reads it.
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version='1.0'?>\r\n<Linkmoor program='Spider' version='2.0' template='0' "
               ">\r\n"
            << "<LinkmoorProject projectname='Bench' comment='" << std::string(attributeBytes, 'a')
            << "' >\r\n<WebSiteList>\r\n</WebSiteList>\r\n</LinkmoorProject>\r\n</Linkmoor>\r\n";
    }
    auto start = std::chrono::steady_clock::now();
    Project project;
    if (!LoadProject(project, path.c_str())) std::fprintf(stderr, "load failed\n");
    auto elapsed = std::chrono::steady_clock::now() - start;
    std::filesystem::remove(path);
    return std::chrono::duration<double>(elapsed).count();
}

} // namespace

int main() {
    const double small = SecondsToLoad(1 << 20);
    // Eight times the bytes: linear reading gives a ratio near 8, quadratic reading one near 64.
    const double large = SecondsToLoad(8 << 20);
    std::printf("1 MB attribute: %.3f s\n8 MB attribute: %.3f s\nratio: %.1f (8 is linear)\n",
                small, large, large / small);
    return 0;
}
