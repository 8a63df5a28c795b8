/* A tiny game installer for Wine, GUI-less and instant.
 *
 * It reads "setup.ini" beside itself (UTF-8, one "Name=value" a line):
 *   Folder=<name>     the game goes to C:\Games\<name>\
 *   Key=<key path>    registry key under HKEY_LOCAL_MACHINE, e.g. Software\Vendor\Game
 *   Value=<name>      registry value that receives the install directory
 *   Copy=<a;b;...>    files and folders beside the installer that are copied into the install
 *                     directory (folders with everything in them)
 *   InPlace=1         (optional) the game runs where it was downloaded: nothing is copied and
 *                     the installer's own folder is recorded
 *
 * What it then does is fixed when it is built (SETUP_MODE):
 *   0  copies the game, writes the value, exits 0
 *   1  copies the game, writes the value, exits 3 (a failing installer that still installed)
 *   2  writes nothing, exits 0 (an installer the user cancelled)
 *   3  writes nothing and crashes (an access violation)
 *   4  copies the game, writes the value, then crashes (an access violation)
 *   5  first runs "helper.exe" beside itself and waits for it (a redistributable's setup that
 *      crashes, in the tests), then as 0
 * Any error (no setup.ini, a copy or the registry failing) exits 2 with a line on stderr.
 * The value is written through the ordinary registry calls: a 32-bit build lands under
 * Software\Wow6432Node in a 64-bit prefix, as a real 32-bit installer's would. */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

#ifndef SETUP_MODE
#define SETUP_MODE 0
#endif

/* A line on standard output or error, in UTF-8 whatever the C library's locale. */
static void say(DWORD stream, const wchar_t *line)
{
    char utf8[4 * 4096];
    int bytes = WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8, sizeof utf8, NULL, NULL) - 1;
    DWORD written;
    if (bytes > 0)
        WriteFile(GetStdHandle(stream), utf8, (DWORD)bytes, &written, NULL);
}

static void fail(const wchar_t *what, const wchar_t *detail, DWORD code)
{
    wchar_t line[4096];
    swprintf(line, 4096, L"setup: %ls %ls (error %lu)\n", what, detail ? detail : L"", code);
    say(STD_ERROR_HANDLE, line);
    ExitProcess(2);
}

/* An access violation: a write to address 0 that the compiler cannot leave out. */
static __attribute__((noinline)) void crash(void)
{
    volatile int *volatile nowhere = NULL;
    *nowhere = 1;
    ExitProcess(99); /* not reached */
}

static wchar_t *readIniValue(const char *text, const char *name)
{
    size_t len = strlen(name);
    const char *p = text;
    while (*p) {
        const char *end = strpbrk(p, "\r\n");
        size_t lineLen = end ? (size_t)(end - p) : strlen(p);
        if (lineLen > len && strncmp(p, name, len) == 0 && p[len] == '=') {
            const char *v = p + len + 1;
            int n = (int)(lineLen - len - 1);
            int wn = MultiByteToWideChar(CP_UTF8, 0, v, n, NULL, 0);
            wchar_t *w = calloc((size_t)wn + 1, sizeof(wchar_t));
            MultiByteToWideChar(CP_UTF8, 0, v, n, w, wn);
            return w;
        }
        if (!end)
            break;
        p = end + 1;
    }
    return NULL;
}

static void copyTree(const wchar_t *from, const wchar_t *to)
{
    DWORD attrs = GetFileAttributesW(from);
    if (attrs == INVALID_FILE_ATTRIBUTES)
        fail(L"missing", from, GetLastError());
    if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        if (!CopyFileW(from, to, FALSE))
            fail(L"cannot copy", from, GetLastError());
        return;
    }
    if (!CreateDirectoryW(to, NULL) && GetLastError() != ERROR_ALREADY_EXISTS)
        fail(L"cannot create", to, GetLastError());
    wchar_t pattern[MAX_PATH * 2];
    swprintf(pattern, MAX_PATH * 2, L"%ls\\*", from);
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(pattern, &found);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!wcscmp(found.cFileName, L".") || !wcscmp(found.cFileName, L".."))
            continue;
        wchar_t a[MAX_PATH * 2], b[MAX_PATH * 2];
        swprintf(a, MAX_PATH * 2, L"%ls\\%ls", from, found.cFileName);
        swprintf(b, MAX_PATH * 2, L"%ls\\%ls", to, found.cFileName);
        copyTree(a, b);
    } while (FindNextFileW(h, &found));
    FindClose(h);
}

int wmain(void)
{
    wchar_t here[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, here, MAX_PATH);
    if (!n || n >= MAX_PATH)
        fail(L"cannot find itself", NULL, GetLastError());
    *wcsrchr(here, L'\\') = 0;

    wchar_t iniPath[MAX_PATH * 2];
    swprintf(iniPath, MAX_PATH * 2, L"%ls\\setup.ini", here);
    HANDLE f = CreateFileW(iniPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE)
        fail(L"cannot open", iniPath, GetLastError());
    char text[8192] = {0};
    DWORD got = 0;
    ReadFile(f, text, sizeof text - 1, &got, NULL);
    CloseHandle(f);
    wchar_t *folder = readIniValue(text, "Folder"), *key = readIniValue(text, "Key"),
            *value = readIniValue(text, "Value"), *copy = readIniValue(text, "Copy"),
            *inPlace = readIniValue(text, "InPlace");
    if (!folder || !key || !value)
        fail(L"setup.ini needs Folder, Key and Value", iniPath, 0);

    if (SETUP_MODE == 3) {
        say(STD_OUTPUT_HANDLE, L"setup: crashing on purpose\n");
        crash();
    }
    if (SETUP_MODE == 2) {
        say(STD_OUTPUT_HANDLE, L"setup: cancelled, nothing installed\n");
        return 0;
    }

    if (SETUP_MODE == 5) {
        wchar_t helper[MAX_PATH * 2];
        swprintf(helper, MAX_PATH * 2, L"%ls\\helper.exe", here);
        STARTUPINFOW startup = {sizeof startup};
        PROCESS_INFORMATION process;
        if (!CreateProcessW(helper, NULL, NULL, NULL, TRUE, 0, NULL, here, &startup, &process))
            fail(L"cannot start", helper, GetLastError());
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        wchar_t line[4096];
        swprintf(line, 4096, L"setup: the helper ended with 0x%08lx; installing all the same\n", code);
        say(STD_OUTPUT_HANDLE, line);
    }

    wchar_t target[MAX_PATH * 2];
    if (inPlace && !wcscmp(inPlace, L"1")) {
        wcscpy(target, here);
        copy = NULL;
    } else {
        CreateDirectoryW(L"C:\\Games", NULL);
        swprintf(target, MAX_PATH * 2, L"C:\\Games\\%ls", folder);
        if (!CreateDirectoryW(target, NULL) && GetLastError() != ERROR_ALREADY_EXISTS)
            fail(L"cannot create", target, GetLastError());
    }
    for (wchar_t *item = copy, *next; item && *item; item = next) {
        next = wcschr(item, L';');
        if (next)
            *next++ = 0;
        if (!*item)
            continue;
        wchar_t a[MAX_PATH * 2], b[MAX_PATH * 2];
        swprintf(a, MAX_PATH * 2, L"%ls\\%ls", here, item);
        swprintf(b, MAX_PATH * 2, L"%ls\\%ls", target, item);
        copyTree(a, b);
    }

    HKEY h;
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, NULL, 0, KEY_WRITE, NULL, &h, NULL);
    if (rc != ERROR_SUCCESS)
        fail(L"cannot create the key", key, (DWORD)rc);
    rc = RegSetValueExW(h, value, 0, REG_SZ, (const BYTE *)target,
                        (DWORD)((wcslen(target) + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS)
        fail(L"cannot write the value", value, (DWORD)rc);
    wchar_t line[4096];
    swprintf(line, 4096, L"setup: installed in %ls\n", target);
    say(STD_OUTPUT_HANDLE, line);
    if (SETUP_MODE == 4) {
        say(STD_OUTPUT_HANDLE, L"setup: crashing on purpose after installing\n");
        crash();
    }
    return SETUP_MODE == 1 ? 3 : 0;
}
