// The sanitizers' run-time settings, linked into every program of the instrumented test build
// (cmake/Sanitizers.cmake). ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS in the environment still
// come on top of them.
//
// A test's own report fails it through its exit status. A program the test starts (the client,
// the launcher, a helper) writes its report to its standard error, which the test keeps to itself
// or drops, and not every test looks at how such a program ended. So a test hands the programs it
// starts a folder for their reports (CORVANE_SANITIZER_REPORTS, inherited by their own children),
// and when it ends it prints what they wrote there and fails.
#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

extern "C" {
const char *__asan_default_options()
{
    return "detect_leaks=1";
}

const char *__lsan_default_options()
{
    // print_suppressions=0: the table of suppressed leaks would count as a report.
    return "suppressions=" LSAN_SUPPRESSIONS ":print_suppressions=0";
}

const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
}

namespace {

const char reportsVariable[] = "CORVANE_SANITIZER_REPORTS";

// Sends this program's reports to files in the folder. g++ links UBSan as a run-time library of
// its own, beside ASan's, with its own copy of the report path.
void reportInto(const char *folder)
{
    char path[4096];
    if (std::snprintf(path, sizeof path, "%s/report", folder) >= int(sizeof path))
        return;
    __sanitizer_set_report_path(path);
    if (void *ubsan = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD)) {
        using SetPath = void (*)(const char *);
        if (auto set = reinterpret_cast<SetPath>(dlsym(ubsan, "__sanitizer_set_report_path")))
            set(path);
        dlclose(ubsan);
    }
}

#ifdef COLLECTS_CHILD_REPORTS
char collected[64];

// At exit: the reports of the programs this test started, on its standard error; any fails it.
void printChildReports()
{
    DIR *dir = opendir(collected);
    if (!dir)
        return;
    bool found = false;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        char path[sizeof collected + 256];
        std::snprintf(path, sizeof path, "%s/%s", collected, entry->d_name);
        if (FILE *file = std::fopen(path, "r")) {
            std::fprintf(stderr, "\n==== sanitizer report of a program this test started (%s) ====\n",
                         entry->d_name);
            char buffer[4096];
            size_t size;
            while ((size = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                std::fwrite(buffer, 1, size, stderr);
            std::fclose(file);
            found = true;
        }
        unlink(path);
    }
    closedir(dir);
    rmdir(collected);
    if (found) {
        std::fflush(nullptr);
        _exit(1);
    }
}
#endif

__attribute__((constructor)) void directReports()
{
    if (const char *folder = std::getenv(reportsVariable)) {
        reportInto(folder);
        return;
    }
#ifdef COLLECTS_CHILD_REPORTS
    std::strcpy(collected, "/tmp/sanitizer-reports-XXXXXX");
    if (!mkdtemp(collected))
        return;
    setenv(reportsVariable, collected, 1);
    std::atexit(printChildReports);
#endif
}

} // namespace
