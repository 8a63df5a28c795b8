// Stands in for the client program: records that it ran, how, and when, then ends.
// The record goes to the file named by LAUNCHER_TEST_RECORD (appended), else to
// "client-ran.txt" beside the program.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <limits.h>

#ifdef CLIENT_BUILD_MARK_TEXT
// The build version a client carries in its program file, as the desktop starter reads it.
[[gnu::used]] static constexpr char buildMark[] = CLIENT_BUILD_MARK_TEXT;
#endif

int main(int argc, char **argv)
{
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string program = n > 0 ? std::string(self, size_t(n)) : std::string(argv[0]);

    std::string record;
    if (const char *env = std::getenv("LAUNCHER_TEST_RECORD"); env && *env)
        record = env;
    else
        record = program.substr(0, program.rfind('/') + 1) + "client-ran.txt";

    char cwd[PATH_MAX] = {};
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = 0;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch()).count();

    FILE *f = std::fopen(record.c_str(), "a");
    if (!f)
        return 1;
    std::fprintf(f, "ran %s\nargs %d\n", program.c_str(), argc - 1);
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "arg %s\n", argv[i]);
    std::fprintf(f, "cwd %s\ntime %lld\n", cwd, static_cast<long long>(micros));
    std::fclose(f);
    return 0;
}
