/* A tiny game for Wine, GUI-less and instant: it records how it was started in "last-run.txt"
 * beside itself (UTF-8): a line "cwd=<working directory>", then a line "arg=<argument>" for each
 * argument in order, and ends. With the argument "-stay" it then keeps running (another
 * program in the prefix while something else is installed) until "stop.txt" appears beside it,
 * at most ten minutes. */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

static void put(HANDLE f, const wchar_t *prefix, const wchar_t *text)
{
    wchar_t line[4096];
    int n = swprintf(line, 4096, L"%ls%ls\n", prefix, text);
    if (n < 0)
        return;
    char utf8[4 * 4096];
    int len = WideCharToMultiByte(CP_UTF8, 0, line, n, utf8, sizeof utf8, NULL, NULL);
    DWORD written;
    WriteFile(f, utf8, (DWORD)len, &written, NULL);
}

int wmain(int argc, wchar_t **argv)
{
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
    if (!n || n >= MAX_PATH)
        return 2;
    wcscpy(wcsrchr(path, L'\\') + 1, L"last-run.txt");
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return 2;
    wchar_t cwd[MAX_PATH * 2];
    GetCurrentDirectoryW(MAX_PATH * 2, cwd);
    put(f, L"cwd=", cwd);
    for (int i = 1; i < argc; ++i)
        put(f, L"arg=", argv[i]);
    CloseHandle(f);
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"-stay") != 0)
            continue;
        wcscpy(wcsrchr(path, L'\\') + 1, L"stop.txt");
        for (int waited = 0; waited < 600 * 10; ++waited) {
            if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES)
                break;
            Sleep(100);
        }
    }
    return 0;
}
