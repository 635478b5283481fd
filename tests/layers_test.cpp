// The code's layers: framework (files, GL wrappers) <- world (the simulation) <- level (the cave generator)
// <- render (draws the world) <- app (window, loop, settings). An include that runs back up a layer fails
// here, as does a window, GL or font header in the simulation.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two checks read the source tree as text, without compiling it. The first takes the include lines
// of each layer's folder and compares them with what its Layer entry permits; the second strips a
// source down to bare code, splits it into statements by braces and semicolons, and judges which
// declare an object that can change. Both return the offenders as strings, so a failed comparison
// with an empty list prints what to look at. Each has a second test with known offenders, since a
// check that finds nothing would otherwise pass unnoticed.
struct Layer {
    std::string folder;
    std::set<std::string> mayInclude;          // project folders
    std::vector<std::string> forbiddenHeaders; // prefixes of <...> includes
};

// Every `#include` line of a source file, as written between the quotes or brackets.
std::vector<std::string> includesOf(const std::filesystem::path& file) {
    std::vector<std::string> includes;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 8, "#include") != 0) {
            continue;
        }
        // The search starts behind the 8 characters of "#include". Without an opening mark, open +
        // 1 wraps round to 0 and close may find something unrelated, which is why both are tested.
        const auto open = line.find_first_of("\"<", start + 8);
        const auto close = line.find_first_of("\">", open + 1);
        if (open != std::string::npos && close != std::string::npos) {
            // The quotes or brackets stay on, because violations tells project headers from others
            // by the first character.
            includes.push_back(line.substr(open, close - open + 1));
        } else {
            includes.push_back(line.substr(start + 8)); // a macro, such as FT_FREETYPE_H
        }
    }
    return includes;
}

// Gives one "path: include" entry per match, with the path relative to the source directory. A
// layer whose folder does not exist has no violations; iterating over it would throw.
std::vector<std::string> violations(const Layer& layer) {
    static const std::set<std::string> projectFolders = {"app",   "audio",  "framework",
                                                         "level", "render", "world"};
    std::vector<std::string> found;
    const std::filesystem::path root = std::filesystem::path(PELLIX_SOURCE_DIR) / layer.folder;
    if (!std::filesystem::exists(root)) {
        return found;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        for (const std::string& include : includesOf(entry.path())) {
            const std::string where =
                entry.path().lexically_relative(PELLIX_SOURCE_DIR).string() + ": " + include;
            if (include.front() == '"') {
                // For "world/grid.h" with its quotes, the slash is at 6, so 5 characters from
                // position 1 give world. Without a slash the count becomes huge and the rest of
                // the text is taken, closing quote included, which equals no project folder.
                const std::string folder = include.substr(1, include.find('/') - 1);
                if (projectFolders.count(folder) && !layer.mayInclude.count(folder)) {
                    found.push_back(where);
                }
                // Quoted includes are judged by their folder alone; the forbidden prefixes apply
                // to bracketed and macro includes.
                continue;
            }
            for (const std::string& forbidden : layer.forbiddenHeaders) {
                // Searched for anywhere in the text, since a macro include keeps the space that
                // followed "#include".
                if (include.find(forbidden) != std::string::npos) {
                    found.push_back(where);
                }
            }
        }
    }
    return found;
}

TEST(Layers, NoIncludeRunsBackUp) {
    // FreeType needs two entries because its headers are included through a macro after
    // ft2build.h.
    const std::vector<std::string> noWindowGlOrFonts = {"<GL/", "<GLFW/", "<ft2build.h>", "FT_FREETYPE_H"};
    // A folder has to list itself, or its own headers would be reported. The world may include
    // nothing but itself, not even the framework, and audio sees neither level nor render.
    const Layer layers[] = {
        {"framework", {"framework"}, {}},
        {"world", {"world"}, noWindowGlOrFonts},
        {"level", {"framework", "world", "level"}, noWindowGlOrFonts},
        {"render", {"framework", "world", "level", "render"}, {}},
        {"audio", {"framework", "world", "audio"}, {"<GL/", "<GLFW/", "<ft2build.h>"}},
        {"app", {"framework", "world", "level", "render", "audio", "app"}, {}},
        {"tools", {"framework", "world", "level", "render", "audio"}, {}},
    };
    for (const Layer& layer : layers) {
        EXPECT_EQ(violations(layer), std::vector<std::string>{}) << layer.folder;
    }
}

// The check itself sees a back-arrow: a render file that reaches into the app.
TEST(Layers, TheCheckSeesABackArrow) {
    // Takes one permission away from the real render folder, so the test relies on render sources
    // that do include world headers and, below, GL ones.
    const Layer renderWithoutWorld{"render", {"framework", "render"}, {}};
    EXPECT_FALSE(violations(renderWithoutWorld).empty());
    const Layer renderWithoutGl{"render", {"framework", "world", "render"}, {"<GL/"}};
    EXPECT_FALSE(violations(renderWithoutGl).empty());
}

// --- Mutable globals ------------------------------------------------------------------------
// The app is one object owned by main: state at namespace scope (or a function's static) would be a
// second owner behind its back. Found from the text with a small scanner: comments, literals and
// preprocessor lines dropped, braces told apart by what opens them.

std::string withoutCommentsAndLiterals(const std::string& text) {
    std::string out;
    // True while only blanks have been seen on the current line, so that an indented # still
    // counts as a preprocessor line and one inside a line does not.
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineStart && c == '#') {
            // A preprocessor line, with its continuations.
            while (i < text.size() && !(text[i] == '\n' && text[i - 1] != '\\')) {
                ++i;
            }
            // The loop stopped on the newline and the for loop steps over it, so it is put back
            // here. lineStart is still true for the next line.
            out += '\n';
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
            out += '\n';
            lineStart = true;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            // Leaves i on the closing slash, for the loop to step past. The space written in place
            // of the comment keeps the words on either side apart.
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
            continue;
        }
        if (c == '"' || c == '\'') {
            // In 1'000 the mark follows a digit and is dropped, leaving 1000. Taken as the start
            // of a literal, it would swallow code up to the next apostrophe.
            if (c == '\'' && i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))) {
                continue; // a digit separator
            }
            if (c == '"' && i > 0 && text[i - 1] == 'R') {
                // Backslashes do not escape in a raw string, so its end is found by building the
                // closing mark from the delimiter: R"x( ends at )x".
                const std::size_t open = text.find('(', i);
                const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
                const std::size_t end = text.find(close, open);
                i = end == std::string::npos ? text.size() : end + close.size() - 1;
                out += "\"\"";
                continue;
            }
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != c) {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the literal.
                j += text[j] == '\\' ? 2 : 1;
            }
            // The emptied literal keeps its quotes: "a;b" becomes "", whose semicolon can no
            // longer split a statement, and extern "C" becomes extern "", which mutableGlobalsIn
            // still recognises.
            out += c;
            out += c;
            i = j;
            continue;
        }
        out += c;
        if (c == '\n') {
            lineStart = true;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            lineStart = false;
        }
    }
    return out;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // The added blank flushes the last word. Colons count as word characters, so std::string stays
    // one word, while other punctuation becomes a word of its own.
    for (const char c : text + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':') {
            word += c;
        } else {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
            if (!std::isspace(static_cast<unsigned char>(c))) {
                words.push_back(std::string(1, c));
            }
        }
    }
    return words;
}

bool has(const std::vector<std::string>& words, const std::string& word) {
    for (const std::string& w : words) {
        if (w == word) {
            return true;
        }
    }
    return false;
}

// Whether a statement at namespace scope (or starting with static in a body) defines or declares
// an object that can change.
bool declaresMutableObject(const std::string& statement) {
    std::vector<std::string> words = wordsOf(statement);
    // Reached by the semicolon after a closing brace, whose statement has already been cleared.
    if (words.empty()) {
        return false;
    }
    static const std::set<std::string> notObjects = {
        "using",  "typedef", "template", "namespace", "struct",        "class",     "enum", "union",
        "friend", "return",  "public",   "private",   "static_assert", "protected", "case"};
    if (notObjects.count(words.front()) || has(words, "constexpr")) {
        return false;
    }
    // The declarator: before a top-level '=' or brace, without template arguments.
    std::vector<std::string> declarator;
    // Depth inside template arguments. These are left out so that a const in them does not pass
    // for a const of the object. No brace is looked for, since mutableGlobalsIn cuts the text
    // there.
    int angle = 0;
    for (const std::string& w : words) {
        if (w == "=" && angle == 0) {
            break;
        }
        if (w == "<") {
            ++angle;
        } else if (w == ">" && angle > 0) {
            --angle;
        } else if (angle == 0) {
            declarator.push_back(w);
        }
    }
    if (declarator.size() < 2) {
        return false;
    }
    // The last * decides, because a const before it belongs to what is pointed at. "const char*
    // name" can be pointed elsewhere and counts as mutable; "const char* const path" has a const
    // after the * and does not.
    std::size_t lastIndirection = std::string::npos;
    bool functionPointer = false;
    bool parameters = false;
    for (std::size_t i = 0; i < declarator.size(); ++i) {
        if (declarator[i] == "*") {
            lastIndirection = i;
        }
        if (declarator[i] == "&") {
            return false; // a reference binds once
        }
        if (declarator[i] == "(") {
            parameters = true;
            // A parenthesis directly followed by * marks a function pointer, as in "void
            // (*handler)(int)", which is an object and can be reassigned.
            functionPointer = functionPointer || (i + 1 < declarator.size() && declarator[i + 1] == "*");
        }
    }
    if (parameters && !functionPointer) {
        return false; // a function
    }
    if (lastIndirection == std::string::npos) {
        return !has(declarator, "const");
    }
    for (std::size_t i = lastIndirection + 1; i < declarator.size(); ++i) {
        if (declarator[i] == "const") {
            return false;
        }
    }
    return true;
}

std::string trimmed(const std::string& text) {
    const auto start = text.find_first_not_of(" \t\n");
    const auto end = text.find_last_not_of(" \t\n");
    return start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

// Collects characters into a statement until a semicolon or brace ends it. Each open brace is
// remembered with the text before it, because whether that text was a declaration shows only at
// the closing brace.
std::vector<std::string> mutableGlobalsIn(const std::string& source) {
    const std::string text = withoutCommentsAndLiterals(source);
    std::vector<std::string> found;
    std::vector<bool> braceIsNamespace; // the open braces, innermost last
    std::vector<std::string> openedBy;
    std::string statement;
    // True with no brace open as well, which is file scope. One function or class body anywhere in
    // the stack makes it false.
    auto atNamespaceScope = [&] {
        for (const bool isNamespace : braceIsNamespace) {
            if (!isNamespace) {
                return false;
            }
        }
        return true;
    };
    // Inside a body only statements that begin with static are judged, which covers function
    // statics and static class members; plain locals and members pass.
    auto check = [&](const std::string& candidate, bool namespaceScope) {
        const std::string line = trimmed(candidate);
        const bool isStatic = line.compare(0, 7, "static ") == 0;
        if ((namespaceScope || isStatic) && declaresMutableObject(line)) {
            found.push_back(line);
        }
    };
    // Keeps the semicolons in a for header from ending a statement.
    int parentheses = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') {
            ++parentheses;
        } else if (c == ')') {
            --parentheses;
        }
        if (c == '{') {
            const std::string opener = trimmed(statement);
            // namespace NAME {, extern "C" { (not a function defined extern "C").
            const bool isNamespace =
                opener.compare(0, 9, "namespace") == 0 ||
                (opener.compare(0, 8, "extern \"") == 0 && opener.find('(') == std::string::npos);
            braceIsNamespace.push_back(isNamespace);
            openedBy.push_back(opener);
            statement.clear();
        } else if (c == '}') {
            const std::string opener = openedBy.empty() ? std::string() : openedBy.back();
            // Read before the pop below. The emptiness tests let a stray closing brace through
            // without popping an empty stack.
            const bool wasNamespace = !braceIsNamespace.empty() && braceIsNamespace.back();
            if (!braceIsNamespace.empty()) {
                braceIsNamespace.pop_back();
                openedBy.pop_back();
            }
            const std::size_t next = text.find_first_not_of(" \t\n", i + 1);
            // A braced initialiser: "Table table{...};" or "Table table = {...};".
            if (!wasNamespace && next != std::string::npos && text[next] == ';') {
                // The brace is already popped, so the scope asked about is the one around it.
                // "Bindings table{1, 2};" is checked as "Bindings table"; a struct definition also
                // arrives here and is turned away by its first word.
                check(opener, atNamespaceScope());
            }
            statement.clear();
        } else if (c == ';' && parentheses == 0) {
            check(statement, atNamespaceScope());
            statement.clear();
        } else {
            statement += c;
        }
    }
    return found;
}

// Newlines are kept, since the scanner needs them to end line comments and preprocessor lines.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Looks at the files directly in app, not in folders below it.
TEST(Layers, TheAppHasNoMutableGlobal) {
    std::vector<std::string> found;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(PELLIX_SOURCE_DIR) / "app")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp") {
            continue;
        }
        for (const std::string& global : mutableGlobalsIn(fileText(entry.path()))) {
            // A signal handler can reach nothing else: the one flag it sets is the exception.
            if (global.find("volatile std::sig_atomic_t") == std::string::npos) {
                found.push_back(entry.path().filename().string() + ": " + global);
            }
        }
    }
    EXPECT_EQ(found, std::vector<std::string>{});
}

TEST(Layers, TheGlobalsCheckSeesMutableStateAndPassesConstants) {
    const std::string fixture = R"(
#include "app/app.h"
// int commented = 0;
int counter = 0;
extern int width;
namespace {
const char* name = "a;b";
void (*handler)(int) = nullptr;
Bindings table{1, 2};
extern "C" void onSignal(int signal) {
    caught = signal;
}
const int limit = 3;
constexpr int count = 2;
const char* const path = "x";
const std::vector<std::string> names = {"a", "b"};
int twice(int x);
using Handler = void (*)(int);
struct Holder {
    int member = 0;
    static constexpr int fixed = 1;
    static int instances;
    void run() const;
};
} // namespace
void f() {
    int local = 0;
    static const int kept = 1;
    static double lastCall = 0.0;
    for (int i = 0; i < 3; ++i) {
    }
}
)";
    // In the order of the source, as the scanner reports them after stripping: the string in name
    // is empty, and table has lost its braces.
    const std::vector<std::string> expected = {
        "int counter = 0",
        "extern int width",
        "const char* name = \"\"",
        "void (*handler)(int) = nullptr",
        "Bindings table",
        "static int instances",
        "static double lastCall = 0.0",
    };
    EXPECT_EQ(mutableGlobalsIn(fixture), expected);
}

} // namespace
