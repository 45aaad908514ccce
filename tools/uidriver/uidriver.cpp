// uidriver: a line-oriented Win32 UI driver for the Wine tests; one command per stdin line, one
// answer line per command (the language is described in README.md beside this file).
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

// Cross-process messages carry a time-out so that a busy or hung target cannot stall the driver.
constexpr UINT kSendTimeoutMs = 2000;
// A click whose handler opens a modal box does not return; the click itself has happened by then.
constexpr UINT kClickTimeoutMs = 500;
// The longest list box row read; the server's rows are far shorter.
constexpr std::size_t kItemChars = 1024;

// The message box template of Wine (and Windows) names its text static 0xFFFF and its icon static
// 1088 (Wine) or 20 (Windows).
constexpr int kMsgBoxTextId = 0xFFFF;
constexpr int kMsgBoxIconIdWine = 1088;
constexpr int kMsgBoxIconIdWindows = 20;

std::string escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        char n = text[++i];
        if (n == 't') {
            out += '\t';
        } else if (n == 'n') {
            out += '\n';
        } else if (n == 'r') {
            out += '\r';
        } else if (n == 's') {
            out += ' ';
        } else if (n == 'x' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += n;
        }
    }
    return out;
}

// A command line splits at tabs when it holds one, else at runs of blanks.
Fields splitCommand(const std::string& line) {
    Fields fields;
    if (line.find('\t') != std::string::npos) {
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            fields.push_back(unescape(line.substr(start, tab - start)));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
    } else {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && line[i] == ' ') ++i;
            if (i == line.size()) break;
            std::size_t end = line.find(' ', i);
            if (end == std::string::npos) end = line.size();
            fields.push_back(unescape(line.substr(i, end - i)));
            i = end;
        }
    }
    return fields;
}

void answer(const Fields& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += '\t';
        line += i == 0 ? fields[i] : escape(fields[i]);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void fail(const std::string& why) {
    answer({"err", why});
}

std::string handleText(HWND hwnd) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(hwnd)));
    return buf;
}

std::string number(long long value) {
    return std::to_string(value);
}

bool parseNumber(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 0);
    if (*end == 0) return true;
    // Handles are unsigned; allow the full 32-bit range.
    value = static_cast<long>(std::strtoul(text.c_str(), &end, 0));
    return *end == 0;
}

// A window handle, or "@TITLE": the first top-level window with exactly that title.
bool parseWindow(const std::string& text, HWND& hwnd) {
    if (!text.empty() && text[0] == '@') {
        hwnd = FindWindowA(nullptr, text.c_str() + 1);
        return hwnd != nullptr;
    }
    long value = 0;
    if (!parseNumber(text, value)) return false;
    hwnd = reinterpret_cast<HWND>(static_cast<UINT_PTR>(static_cast<unsigned long>(value)));
    return IsWindow(hwnd) != FALSE;
}

std::string className(HWND hwnd) {
    char buf[256] = {};
    GetClassNameA(hwnd, buf, sizeof buf);
    return buf;
}

// The text of any window, also one of another process (WM_GETTEXT is marshalled by the system).
std::string windowText(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                             &length))
        return {};
    std::vector<char> buf(length + 2, 0);
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied))
        return {};
    return std::string(buf.data(), std::min<std::size_t>(copied, buf.size() - 1));
}

// Windows ANSI text of a Unicode string, as the server's own A calls would see it.
std::string narrow(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), 0);
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size - 1));
    return out;
}

std::string withoutAmpersands(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

DWORD processOf(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

BOOL CALLBACK collectWindow(HWND hwnd, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

// Top-level windows in z-order, topmost first.
std::vector<HWND> topLevelWindows() {
    std::vector<HWND> list;
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&list));
    return list;
}

// Direct children in z-order (the order of creation for dialog controls).
std::vector<HWND> childWindows(HWND parent) {
    std::vector<HWND> list;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        list.push_back(child);
    return list;
}

bool sameText(const std::string& a, const std::string& b) {
    return a == b || withoutAmpersands(a) == b;
}

// A control: a number is its id; "=text" the first child with that text ('&' ignored); otherwise
// a class name with an optional ":n" (the n-th child of that class, from 0).
HWND findControl(HWND parent, const std::string& spec) {
    long id = 0;
    if (parseNumber(spec, id)) {
        for (HWND child : childWindows(parent)) {
            if (GetDlgCtrlID(child) == (id & 0xFFFF) || GetDlgCtrlID(child) == id) return child;
        }
        return nullptr;
    }
    if (!spec.empty() && spec[0] == '=') {
        const std::string text = spec.substr(1);
        for (HWND child : childWindows(parent)) {
            if (sameText(windowText(child), text)) return child;
        }
        return nullptr;
    }
    std::string cls = spec;
    long index = 0;
    std::size_t colon = spec.rfind(':');
    if (colon != std::string::npos && parseNumber(spec.substr(colon + 1), index)) {
        cls = spec.substr(0, colon);
    }
    for (HWND child : childWindows(parent)) {
        if (lstrcmpiA(className(child).c_str(), cls.c_str()) == 0 && index-- == 0) return child;
    }
    return nullptr;
}

bool isIconStatic(HWND hwnd) {
    return lstrcmpiA(className(hwnd).c_str(), "Static") == 0 &&
           (GetWindowLongA(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

HWND messageBoxIcon(HWND dialog) {
    for (HWND child : childWindows(dialog)) {
        int id = GetDlgCtrlID(child);
        if ((id == kMsgBoxIconIdWine || id == kMsgBoxIconIdWindows) && isIconStatic(child))
            return child;
    }
    return nullptr;
}

HWND messageBoxTextStatic(HWND dialog) {
    for (HWND child : childWindows(dialog)) {
        if ((GetDlgCtrlID(child) & 0xFFFF) == kMsgBoxTextId &&
            lstrcmpiA(className(child).c_str(), "Static") == 0 && !isIconStatic(child))
            return child;
    }
    return nullptr;
}

bool isMessageBox(HWND hwnd) {
    return className(hwnd) == "#32770" && messageBoxIcon(hwnd) != nullptr &&
           messageBoxTextStatic(hwnd) != nullptr;
}

// The icon of another process's static cannot be read through its handle (icon handles do not
// cross processes under Wine), so the pixels on screen are compared with the system icons drawn
// here on the same background.
std::string iconKind(HWND icon) {
    if (!IsWindowVisible(icon)) return "none";
    RECT rect;
    GetWindowRect(icon, &rect);
    const int w = GetSystemMetrics(SM_CXICON);
    const int h = GetSystemMetrics(SM_CYICON);
    HDC screen = GetDC(nullptr);
    HDC shot = CreateCompatibleDC(screen);
    HDC draw = CreateCompatibleDC(screen);
    HBITMAP shotBits = CreateCompatibleBitmap(screen, w, h);
    HBITMAP drawBits = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ oldShot = SelectObject(shot, shotBits);
    HGDIOBJ oldDraw = SelectObject(draw, drawBits);
    BitBlt(shot, 0, 0, w, h, screen, rect.left, rect.top, SRCCOPY);
    const COLORREF background = GetPixel(shot, 0, 0);

    struct Candidate {
        const char* name;
        LPCSTR id;
    };
    const Candidate candidates[] = {{"error", IDI_HAND},
                                    {"warning", IDI_EXCLAMATION},
                                    {"information", IDI_ASTERISK},
                                    {"question", IDI_QUESTION}};
    std::string best = "unknown";
    long long bestScore = -1;
    for (const Candidate& c : candidates) {
        HBRUSH brush = CreateSolidBrush(background);
        RECT all = {0, 0, w, h};
        FillRect(draw, &all, brush);
        DeleteObject(brush);
        DrawIconEx(draw, 0, 0, LoadIconA(nullptr, c.id), w, h, 0, nullptr, DI_NORMAL);
        long long score = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                COLORREF a = GetPixel(shot, x, y);
                COLORREF b = GetPixel(draw, x, y);
                score += std::abs(GetRValue(a) - GetRValue(b)) +
                         std::abs(GetGValue(a) - GetGValue(b)) +
                         std::abs(GetBValue(a) - GetBValue(b));
            }
        }
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = c.name;
        }
    }
    // A mean difference above 16 per channel means the capture shows none of the system icons
    // (covered, or not painted yet).
    if (bestScore > static_cast<long long>(w) * h * 3 * 16) best = "unknown";

    SelectObject(shot, oldShot);
    SelectObject(draw, oldDraw);
    DeleteObject(shotBits);
    DeleteObject(drawBits);
    DeleteDC(shot);
    DeleteDC(draw);
    ReleaseDC(nullptr, screen);
    return best;
}

bool sendTimed(HWND hwnd, UINT msg, WPARAM w, LPARAM l, UINT timeout, DWORD_PTR* result) {
    DWORD_PTR dummy = 0;
    return SendMessageTimeoutA(hwnd, msg, w, l, SMTO_ABORTIFHUNG, timeout,
                               result ? result : &dummy) != 0;
}

// ---- commands ----------------------------------------------------------------------------------

bool needArgs(const Fields& f, std::size_t count, const char* usage) {
    if (f.size() >= count + 1) return true;
    fail(std::string("usage: ") + usage);
    return false;
}

bool windowArg(const Fields& f, std::size_t at, HWND& hwnd) {
    if (parseWindow(f[at], hwnd)) return true;
    fail("no window " + f[at]);
    return false;
}

bool controlArg(const Fields& f, std::size_t at, HWND& ctl) {
    HWND parent = nullptr;
    if (!windowArg(f, at, parent)) return false;
    if (f.size() <= at + 1) {
        ctl = parent;
        return true;
    }
    ctl = findControl(parent, f[at + 1]);
    if (ctl != nullptr) return true;
    fail("no control " + f[at + 1]);
    return false;
}

void cmdWindows(const Fields& f) {
    long pidFilter = 0;
    if (f.size() > 1) parseNumber(f[1], pidFilter);
    Fields out = {"ok", ""};
    std::size_t count = 0;
    for (HWND hwnd : topLevelWindows()) {
        DWORD pid = processOf(hwnd);
        if (pidFilter != 0 && static_cast<long>(pid) != pidFilter) continue;
        out.push_back(handleText(hwnd));
        out.push_back(number(pid));
        out.push_back(IsWindowVisible(hwnd) ? "1" : "0");
        out.push_back(className(hwnd));
        out.push_back(windowText(hwnd));
        ++count;
    }
    out[1] = number(count);
    answer(out);
}

void cmdFind(const Fields& f) {
    if (!needArgs(f, 1, "find TITLE [CLASS] [PID]")) return;
    const std::string title = f[1];
    const std::string cls = f.size() > 2 ? f[2] : "*";
    long pid = 0;
    if (f.size() > 3) parseNumber(f[3], pid);
    for (HWND hwnd : topLevelWindows()) {
        if (title != "*" && windowText(hwnd) != title) continue;
        if (cls != "*" && !cls.empty() && className(hwnd) != cls) continue;
        if (pid != 0 && static_cast<long>(processOf(hwnd)) != pid) continue;
        answer({"ok", handleText(hwnd)});
        return;
    }
    fail("not found");
}

void cmdChildren(const Fields& f) {
    HWND hwnd = nullptr;
    if (!needArgs(f, 1, "children HWND") || !windowArg(f, 1, hwnd)) return;
    Fields out = {"ok", ""};
    std::size_t count = 0;
    for (HWND child : childWindows(hwnd)) {
        out.push_back(handleText(child));
        out.push_back(number(GetDlgCtrlID(child)));
        out.push_back(IsWindowVisible(child) ? "1" : "0");
        out.push_back(className(child));
        out.push_back(windowText(child));
        ++count;
    }
    out[1] = number(count);
    answer(out);
}

void cmdInfo(const Fields& f) {
    HWND hwnd = nullptr;
    if (!needArgs(f, 1, "info HWND") || !windowArg(f, 1, hwnd)) return;
    answer({"ok", number(processOf(hwnd)), IsWindowVisible(hwnd) ? "1" : "0",
            IsWindowEnabled(hwnd) ? "1" : "0", handleText(GetWindow(hwnd, GW_OWNER)),
            handleText(GetParent(hwnd)), className(hwnd), windowText(hwnd)});
}

void cmdText(const Fields& f) {
    HWND ctl = nullptr;
    if (!needArgs(f, 1, "text HWND [CONTROL]") || !controlArg(f, 1, ctl)) return;
    answer({"ok", windowText(ctl)});
}

void cmdSetText(const Fields& f) {
    HWND ctl = nullptr;
    if (!needArgs(f, 3, "settext HWND CONTROL TEXT") || !controlArg(f, 1, ctl)) return;
    DWORD_PTR result = 0;
    if (!sendTimed(ctl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(f[3].c_str()), kSendTimeoutMs,
                   &result))
        return fail("timeout");
    answer({"ok"});
}

void cmdItems(const Fields& f) {
    HWND ctl = nullptr;
    if (!needArgs(f, 2, "items HWND CONTROL") || !controlArg(f, 1, ctl)) return;
    DWORD_PTR count = 0;
    if (!sendTimed(ctl, LB_GETCOUNT, 0, 0, kSendTimeoutMs, &count)) return fail("timeout");
    if (static_cast<LRESULT>(count) == LB_ERR) return fail("not a list box");
    Fields out = {"ok", number(static_cast<long long>(count))};
    for (DWORD_PTR i = 0; i < count; ++i) {
        // The Unicode form with a generous buffer: Wine marshals LB_GETTEXT between processes
        // with a buffer of its own size, whatever LB_GETTEXTLEN said.
        std::vector<wchar_t> wide(kItemChars + 1, 0);
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutW(ctl, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide.data()),
                                 SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied))
            return fail("timeout");
        out.push_back(narrow(wide.data()));
    }
    answer(out);
}

void cmdSelected(const Fields& f) {
    HWND ctl = nullptr;
    if (!needArgs(f, 2, "selected HWND CONTROL") || !controlArg(f, 1, ctl)) return;
    DWORD_PTR row = 0;
    if (!sendTimed(ctl, LB_GETCURSEL, 0, 0, kSendTimeoutMs, &row)) return fail("timeout");
    answer({"ok", number(static_cast<LRESULT>(row))});
}

// Makes row ROW the current row of the list box HWND CONTROL for the command of `usage`; row -1
// clears the selection when `clearable`. False once the failure has been answered.
bool setCurrentRow(const Fields& f, const char* usage, bool clearable, HWND& ctl) {
    long row = 0;
    if (!needArgs(f, 3, usage) || !controlArg(f, 1, ctl)) return false;
    if (!parseNumber(f[3], row)) {
        fail("bad row " + f[3]);
        return false;
    }
    DWORD_PTR result = 0;
    if (!sendTimed(ctl, LB_SETCURSEL, static_cast<WPARAM>(row), 0, kSendTimeoutMs, &result)) {
        fail("timeout");
        return false;
    }
    if (static_cast<LRESULT>(result) == LB_ERR && !(clearable && row == -1)) {
        fail("no row " + f[3]);
        return false;
    }
    return true;
}

void cmdSelect(const Fields& f) {
    HWND ctl = nullptr;
    if (setCurrentRow(f, "select HWND CONTROL ROW", true, ctl)) answer({"ok"});
}

// Selects the row and tells the list's parent, as a click on the row does (LBN_SELCHANGE, posted
// so that a handler which opens a modal box does not hold the driver).
void cmdPick(const Fields& f) {
    HWND ctl = nullptr;
    if (!setCurrentRow(f, "pick HWND CONTROL ROW", false, ctl)) return;
    const int id = GetDlgCtrlID(ctl);
    if (!PostMessageA(GetParent(ctl), WM_COMMAND, MAKEWPARAM(id & 0xFFFF, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(ctl)))
        return fail("post failed");
    answer({"ok"});
}

// Ticks (1) or unticks (0) a row of a list box that selects several rows, and tells the list's
// parent, as a click on the row does (LB_SETSEL, then LBN_SELCHANGE posted).
void cmdTick(const Fields& f) {
    HWND ctl = nullptr;
    long row = 0, on = 0;
    if (!needArgs(f, 4, "tick HWND CONTROL ROW 0|1") || !controlArg(f, 1, ctl)) return;
    if (!parseNumber(f[3], row)) return fail("bad row " + f[3]);
    if (!parseNumber(f[4], on)) return fail("bad tick " + f[4]);
    DWORD_PTR result = 0;
    if (!sendTimed(ctl, LB_SETSEL, on != 0 ? TRUE : FALSE, static_cast<LPARAM>(row), kSendTimeoutMs,
                   &result))
        return fail("timeout");
    if (static_cast<LRESULT>(result) == LB_ERR) return fail("no row " + f[3]);
    const int id = GetDlgCtrlID(ctl);
    if (!PostMessageA(GetParent(ctl), WM_COMMAND, MAKEWPARAM(id & 0xFFFF, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(ctl)))
        return fail("post failed");
    answer({"ok"});
}

// The rows of a list box that selects several: 1 for each selected, 0 for the others.
void cmdTicks(const Fields& f) {
    HWND ctl = nullptr;
    if (!needArgs(f, 2, "ticks HWND CONTROL") || !controlArg(f, 1, ctl)) return;
    DWORD_PTR count = 0;
    if (!sendTimed(ctl, LB_GETCOUNT, 0, 0, kSendTimeoutMs, &count)) return fail("timeout");
    std::vector<std::string> out = {"ok", number(static_cast<LRESULT>(count))};
    for (DWORD_PTR i = 0; i < count; ++i) {
        DWORD_PTR on = 0;
        if (!sendTimed(ctl, LB_GETSEL, i, 0, kSendTimeoutMs, &on)) return fail("timeout");
        out.push_back(static_cast<LRESULT>(on) > 0 ? "1" : "0");
    }
    answer(out);
}

void cmdClick(const Fields& f) {
    HWND ctl = nullptr;
    if (!needArgs(f, 2, "click HWND CONTROL") || !controlArg(f, 1, ctl)) return;
    // BM_CLICK posted does nothing under Wine; sent without a time-out it would block while the
    // click's handler runs a modal box. A time-out means the handler is still running.
    if (sendTimed(ctl, BM_CLICK, 0, 0, kClickTimeoutMs, nullptr)) return answer({"ok", "done"});
    answer({"ok", "pending"});
}

void cmdCommand(const Fields& f) {
    HWND hwnd = nullptr;
    long id = 0;
    if (!needArgs(f, 2, "command HWND ID") || !windowArg(f, 1, hwnd)) return;
    if (!parseNumber(f[2], id)) return fail("bad id " + f[2]);
    if (!PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id & 0xFFFF, 0), 0)) return fail("post failed");
    answer({"ok"});
}

void cmdMsgBox(const Fields& f) {
    long pid = 0;
    if (f.size() > 1) parseNumber(f[1], pid);
    for (HWND hwnd : topLevelWindows()) {
        if (pid != 0 && static_cast<long>(processOf(hwnd)) != pid) continue;
        if (!IsWindowVisible(hwnd) || !isMessageBox(hwnd)) continue;
        Fields out = {"ok",
                      handleText(hwnd),
                      number(processOf(hwnd)),
                      iconKind(messageBoxIcon(hwnd)),
                      windowText(hwnd),
                      windowText(messageBoxTextStatic(hwnd))};
        for (HWND child : childWindows(hwnd)) {
            if (lstrcmpiA(className(child).c_str(), "Button") == 0 && IsWindowVisible(child))
                out.push_back(withoutAmpersands(windowText(child)));
        }
        answer(out);
        return;
    }
    fail("none");
}

void cmdPress(const Fields& f) {
    HWND box = nullptr;
    if (!needArgs(f, 1, "press HWND [BUTTON]") || !windowArg(f, 1, box)) return;
    HWND button = nullptr;
    if (f.size() > 2) {
        button = findControl(box, f[2]);
        if (button == nullptr) button = findControl(box, "=" + f[2]);
    } else {
        button = findControl(box, "Button");
    }
    if (button == nullptr) return fail("no button");
    if (sendTimed(button, BM_CLICK, 0, 0, kClickTimeoutMs, nullptr)) return answer({"ok", "done"});
    answer({"ok", "pending"});
}

void cmdClose(const Fields& f) {
    HWND hwnd = nullptr;
    if (!needArgs(f, 1, "close HWND") || !windowArg(f, 1, hwnd)) return;
    if (!PostMessageA(hwnd, WM_CLOSE, 0, 0)) return fail("post failed");
    answer({"ok"});
}

void cmdRect(const Fields& f) {
    HWND hwnd = nullptr;
    if (!needArgs(f, 1, "rect HWND") || !windowArg(f, 1, hwnd)) return;
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return fail("no rect");
    answer(
        {"ok", number(r.left), number(r.top), number(r.right - r.left), number(r.bottom - r.top)});
}

void cmdClient(const Fields& f) {
    HWND hwnd = nullptr;
    if (!needArgs(f, 1, "client HWND") || !windowArg(f, 1, hwnd)) return;
    RECT r;
    POINT origin = {0, 0};
    if (!GetClientRect(hwnd, &r) || !ClientToScreen(hwnd, &origin)) return fail("no client area");
    answer({"ok", number(origin.x), number(origin.y), number(r.right), number(r.bottom)});
}

// A left click at a point of the window's client area: button down and up, posted.
void cmdClickAt(const Fields& f) {
    HWND hwnd = nullptr;
    long x = 0, y = 0;
    if (!needArgs(f, 3, "clickat HWND X Y") || !windowArg(f, 1, hwnd)) return;
    if (!parseNumber(f[2], x) || !parseNumber(f[3], y)) return fail("bad point");
    const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    if (!PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at) ||
        !PostMessageA(hwnd, WM_LBUTTONUP, 0, at))
        return fail("post failed");
    answer({"ok"});
}

// ---- list views ---------------------------------------------------------------------------------

// Memory in the process of a window, for the list view and header messages whose parameters are
// pointers: Wine, like Windows, passes those between processes as they are.
class RemoteMemory {
  public:
    RemoteMemory(HWND hwnd, std::size_t size) {
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                               processOf(hwnd));
        if (process_ != nullptr)
            at_ = static_cast<char*>(
                VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    }
    ~RemoteMemory() {
        if (at_ != nullptr) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
        if (process_ != nullptr) CloseHandle(process_);
    }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    bool ok() const { return at_ != nullptr; }
    char* at(std::size_t offset = 0) const { return at_ + offset; }
    bool put(std::size_t offset, const void* data, std::size_t n) {
        SIZE_T done = 0;
        return WriteProcessMemory(process_, at_ + offset, data, n, &done) && done == n;
    }
    bool get(std::size_t offset, void* data, std::size_t n) {
        SIZE_T done = 0;
        return ReadProcessMemory(process_, at_ + offset, data, n, &done) && done == n;
    }

  private:
    HANDLE process_ = nullptr;
    char* at_ = nullptr;
};

// A rectangle the list view (or its header) fills in for a message: LVM_GETITEMRECT,
// HDM_GETITEMRECT. `left` goes in first (LVIR_ for the list view).
bool remoteRect(HWND ctl, UINT msg, WPARAM w, LONG left, RECT& r) {
    RemoteMemory memory(ctl, sizeof r);
    r = {left, 0, 0, 0};
    DWORD_PTR result = 0;
    return memory.ok() && memory.put(0, &r, sizeof r) &&
           sendTimed(ctl, msg, w, reinterpret_cast<LPARAM>(memory.at()), kSendTimeoutMs, &result) &&
           result != 0 && memory.get(0, &r, sizeof r);
}

// Every cell of a report list view: "ok ROWS COLUMNS" and the texts row by row.
// A list view's column widths, left to right, and how many rows its visible part holds.
void cmdColumns(const Fields& f) {
    HWND ctl = nullptr;
    if (!needArgs(f, 2, "columns HWND CONTROL") || !controlArg(f, 1, ctl)) return;
    DWORD_PTR header = 0, columns = 0, perPage = 0;
    if (!sendTimed(ctl, LVM_GETHEADER, 0, 0, kSendTimeoutMs, &header) || header == 0 ||
        !sendTimed(reinterpret_cast<HWND>(header), HDM_GETITEMCOUNT, 0, 0, kSendTimeoutMs,
                   &columns) ||
        !sendTimed(ctl, LVM_GETCOUNTPERPAGE, 0, 0, kSendTimeoutMs, &perPage))
        return fail("not a list view");
    Fields out = {"ok", number(static_cast<long long>(perPage))};
    for (DWORD_PTR c = 0; c < columns; ++c) {
        DWORD_PTR width = 0;
        if (!sendTimed(ctl, LVM_GETCOLUMNWIDTH, c, 0, kSendTimeoutMs, &width))
            return fail("timeout");
        out.push_back(number(static_cast<long long>(width)));
    }
    answer(out);
}

void cmdCells(const Fields& f) {
    HWND ctl = nullptr;
    if (!needArgs(f, 2, "cells HWND CONTROL") || !controlArg(f, 1, ctl)) return;
    DWORD_PTR rows = 0, header = 0, columns = 0;
    if (!sendTimed(ctl, LVM_GETITEMCOUNT, 0, 0, kSendTimeoutMs, &rows) ||
        !sendTimed(ctl, LVM_GETHEADER, 0, 0, kSendTimeoutMs, &header) || header == 0 ||
        !sendTimed(reinterpret_cast<HWND>(header), HDM_GETITEMCOUNT, 0, 0, kSendTimeoutMs,
                   &columns))
        return fail("not a list view");
    RemoteMemory memory(ctl, sizeof(LVITEMA) + kItemChars);
    if (!memory.ok()) return fail("no memory in the list's process");
    Fields out = {"ok", number(static_cast<long long>(rows)),
                  number(static_cast<long long>(columns))};
    for (DWORD_PTR r = 0; r < rows; ++r) {
        for (DWORD_PTR c = 0; c < columns; ++c) {
            LVITEMA item = {};
            item.iSubItem = static_cast<int>(c);
            item.pszText = memory.at(sizeof item);
            item.cchTextMax = static_cast<int>(kItemChars);
            std::vector<char> text(kItemChars + 1, 0);
            DWORD_PTR length = 0;
            if (!memory.put(0, &item, sizeof item) ||
                !sendTimed(ctl, LVM_GETITEMTEXTA, r, reinterpret_cast<LPARAM>(memory.at()),
                           kSendTimeoutMs, &length) ||
                !memory.get(sizeof item, text.data(), kItemChars))
                return fail("cell not read");
            out.push_back(text.data());
        }
    }
    answer(out);
}

// A left click (posted, down and up) in the middle of a column's heading of a list view.
void cmdHeading(const Fields& f) {
    HWND ctl = nullptr;
    long column = 0;
    if (!needArgs(f, 3, "heading HWND CONTROL COLUMN") || !controlArg(f, 1, ctl)) return;
    if (!parseNumber(f[3], column)) return fail("bad column " + f[3]);
    DWORD_PTR header = 0;
    if (!sendTimed(ctl, LVM_GETHEADER, 0, 0, kSendTimeoutMs, &header) || header == 0)
        return fail("not a list view");
    HWND h = reinterpret_cast<HWND>(header);
    RECT r;
    if (!remoteRect(h, HDM_GETITEMRECT, static_cast<WPARAM>(column), 0, r))
        return fail("no column " + f[3]);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (!PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at) || !PostMessageA(h, WM_LBUTTONUP, 0, at))
        return fail("post failed");
    answer({"ok"});
}

// The mouse moved to client point (X, Y) with no button held: a posted WM_MOUSEMOVE.
void cmdHover(const Fields& f) {
    HWND hwnd = nullptr;
    long x = 0, y = 0;
    if (!needArgs(f, 3, "hover HWND X Y") || !windowArg(f, 1, hwnd)) return;
    if (!parseNumber(f[2], x) || !parseNumber(f[3], y)) return fail("bad point");
    if (!PostMessageA(hwnd, WM_MOUSEMOVE, 0,
                      MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))))
        return fail("post failed");
    answer({"ok"});
}

// A left click (posted: down, up, and with `twice` a double click and up again) in the first cell
// of a list view's row: "ok", or a fail.
void clickRow(const Fields& f, const char* usage, bool twice) {
    HWND ctl = nullptr;
    long row = 0;
    if (!needArgs(f, 3, usage) || !controlArg(f, 1, ctl)) return;
    if (!parseNumber(f[3], row)) return fail("bad row " + f[3]);
    RECT r;
    if (!remoteRect(ctl, LVM_GETITEMRECT, static_cast<WPARAM>(row), LVIR_LABEL, r))
        return fail("no row " + f[3]);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    bool ok =
        PostMessageA(ctl, WM_LBUTTONDOWN, MK_LBUTTON, at) && PostMessageA(ctl, WM_LBUTTONUP, 0, at);
    if (twice)
        ok = ok && PostMessageA(ctl, WM_LBUTTONDBLCLK, MK_LBUTTON, at) &&
             PostMessageA(ctl, WM_LBUTTONUP, 0, at);
    if (!ok) return fail("post failed");
    answer({"ok"});
}

void cmdClickRow(const Fields& f) {
    clickRow(f, "clickrow HWND CONTROL ROW", false);
}

void cmdDoubleClick(const Fields& f) {
    clickRow(f, "dblclick HWND CONTROL ROW", true);
}

// A list view's selected row and the row with the focus, each -1 for none.
void cmdSelectedRow(const Fields& f) {
    HWND ctl = nullptr;
    if (!needArgs(f, 2, "selectedrow HWND CONTROL") || !controlArg(f, 1, ctl)) return;
    DWORD_PTR selected = 0, focused = 0;
    if (!sendTimed(ctl, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED, kSendTimeoutMs,
                   &selected) ||
        !sendTimed(ctl, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED, kSendTimeoutMs,
                   &focused))
        return fail("timeout");
    answer({"ok", number(static_cast<int>(selected)), number(static_cast<int>(focused))});
}

// A drag with the left button along the row Y from X1 to X2 in client points: down, a move held
// at every tenth of the way, up.
void cmdDragAt(const Fields& f) {
    HWND hwnd = nullptr;
    long x1 = 0, y = 0, x2 = 0;
    if (!needArgs(f, 4, "dragat HWND X1 Y X2") || !windowArg(f, 1, hwnd)) return;
    if (!parseNumber(f[2], x1) || !parseNumber(f[3], y) || !parseNumber(f[4], x2))
        return fail("bad point");
    auto at = [y](long x) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); };
    bool ok = PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(x1));
    for (int k = 1; k <= 10 && ok; ++k)
        ok = PostMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, at(x1 + (x2 - x1) * k / 10));
    ok = ok && PostMessageA(hwnd, WM_LBUTTONUP, 0, at(x2));
    if (!ok) return fail("post failed");
    answer({"ok"});
}

void cmdMove(const Fields& f) {
    HWND hwnd = nullptr;
    long v[4] = {};
    if (!needArgs(f, 5, "move HWND X Y WIDTH HEIGHT") || !windowArg(f, 1, hwnd)) return;
    for (int i = 0; i < 4; ++i) {
        if (!parseNumber(f[2 + i], v[i])) return fail("bad number " + f[2 + i]);
    }
    if (!SetWindowPos(hwnd, nullptr, v[0], v[1], v[2], v[3], SWP_NOZORDER | SWP_NOACTIVATE))
        return fail("SetWindowPos failed");
    answer({"ok"});
}

void cmdExists(const Fields& f) {
    if (!needArgs(f, 1, "exists HWND")) return;
    HWND hwnd = nullptr;
    answer({"ok", parseWindow(f[1], hwnd) ? "1" : "0"});
}

struct Command {
    const char* name;
    void (*run)(const Fields&);
};

const Command kCommands[] = {
    {"windows", cmdWindows},
    {"find", cmdFind},
    {"children", cmdChildren},
    {"info", cmdInfo},
    {"text", cmdText},
    {"settext", cmdSetText},
    {"items", cmdItems},
    {"selected", cmdSelected},
    {"select", cmdSelect},
    {"pick", cmdPick},
    {"click", cmdClick},
    {"command", cmdCommand},
    {"msgbox", cmdMsgBox},
    {"press", cmdPress},
    {"close", cmdClose},
    {"rect", cmdRect},
    {"move", cmdMove},
    {"exists", cmdExists},
    {"client", cmdClient},
    {"clickat", cmdClickAt},
    {"cells", cmdCells},
    {"heading", cmdHeading},
    {"dblclick", cmdDoubleClick},
    {"clickrow", cmdClickRow},
    {"selectedrow", cmdSelectedRow},
    {"columns", cmdColumns},
    {"tick", cmdTick},
    {"ticks", cmdTicks},
    {"hover", cmdHover},
    {"dragat", cmdDragAt},
};

bool readLine(std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(stdin)) != EOF) {
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return c != EOF || !line.empty();
}

}  // namespace

int main() {
    // Answers end in a bare line feed, whatever the C runtime's text mode would make of it.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    std::string line;
    while (readLine(line)) {
        const Fields f = splitCommand(line);
        if (f.empty()) {
            fail("empty command");
            continue;
        }
        if (f[0] == "quit") {
            answer({"ok", "bye"});
            return 0;
        }
        if (f[0] == "ping") {
            answer({"ok", "pong"});
            continue;
        }
        bool known = false;
        for (const Command& c : kCommands) {
            if (f[0] == c.name) {
                c.run(f);
                known = true;
                break;
            }
        }
        if (!known) fail("unknown command " + f[0]);
    }
    return 0;
}
