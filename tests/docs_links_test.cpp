// The README sends readers into docs/ and back: a file moved or a heading renamed must not leave a
// link that leads nowhere.
#include "support/process.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The lines of a Markdown text outside fenced code blocks, with inline code spans blanked: what is
// written as code is no link. A heading's anchor keeps the words of its code spans (blankCode false).
std::vector<std::string> proseLines(const std::string& markdown, bool blankCode = true) {
    std::vector<std::string> lines;
    std::istringstream in(markdown);
    std::string line;
    bool inFence = false;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) == 0) {
            inFence = !inFence;
            continue;
        }
        if (inFence) {
            continue;
        }
        bool inCode = false;
        for (char& c : line) {
            if (c == '`') {
                inCode = !inCode;
            } else if (inCode && blankCode) {
                c = ' ';
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// The anchor a heading gets on the usual Markdown hosts: lower case, spaces to hyphens, other ASCII
// punctuation dropped.
std::string anchorOf(const std::string& heading) {
    std::string anchor;
    for (const char c : heading) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            anchor += static_cast<char>(std::tolower(u));
        } else if (c == ' ' || c == '-' || c == '_') {
            anchor += c == ' ' ? '-' : c;
        } else if (u >= 0x80) {
            anchor += c;
        }
    }
    return anchor;
}

std::set<std::string> anchorsOf(const std::string& markdown) {
    std::set<std::string> anchors;
    for (const auto& line : proseLines(markdown, false)) {
        const auto hashes = line.find_first_not_of('#');
        if (hashes != 0 && hashes != std::string::npos && line[hashes] == ' ') {
            anchors.insert(anchorOf(line.substr(hashes + 1)));
        }
    }
    return anchors;
}

// Every relative link of `markdown` (a file in `folder`) whose file or heading is missing, with why.
std::vector<std::string> brokenLinks(const std::string& markdown, const fs::path& folder) {
    std::vector<std::string> broken;
    for (const auto& line : proseLines(markdown)) {
        for (auto open = line.find("]("); open != std::string::npos; open = line.find("](", open + 2)) {
            const auto close = line.find(')', open + 2);
            if (close == std::string::npos) {
                broken.push_back(line.substr(open) + ": the link is not closed on its line");
                continue;
            }
            const std::string target = line.substr(open + 2, close - open - 2);
            if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) {
                continue; // the web is not ours to check offline
            }
            const auto hash = target.find('#');
            const std::string file = target.substr(0, hash);
            std::string linkedText = markdown;
            if (!file.empty()) {
                const fs::path path = folder / file;
                if (!fs::exists(path)) {
                    broken.push_back(target + ": no file " + path.lexically_normal().string());
                    continue;
                }
                linkedText = path.extension() == ".md" ? readWholeFile(path) : std::string();
            }
            if (hash != std::string::npos && !anchorsOf(linkedText).count(target.substr(hash + 1))) {
                broken.push_back(target + ": no heading with that anchor");
            }
        }
    }
    return broken;
}

// The README and every Markdown file in docs/.
std::vector<fs::path> readmeAndDocs(const fs::path& root) {
    std::vector<fs::path> files = {root / "README.md"};
    for (const auto& entry : fs::directory_iterator(root / "docs")) {
        if (entry.path().extension() == ".md") {
            files.push_back(entry.path());
        }
    }
    return files;
}

struct LinkCase {
    const char* name;
    const char* markdown;
    std::size_t broken;
};

class DocsLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DocsLinks, FindsExactlyTheBrokenLinks) {
    const TempTree tree;
    tree.write("docs/guide.md", "# Guide\n\n## Settings: every key\n\n```\n# Not a heading\n```\n");
    const auto broken = brokenLinks(GetParam().markdown, tree.root());
    std::string all;
    for (const auto& line : broken) {
        all += line + "\n";
    }
    EXPECT_EQ(broken.size(), GetParam().broken) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocsLinks,
    ::testing::Values(LinkCase{"FileExists", "See [the guide](docs/guide.md).", 0},
                      LinkCase{"FileMissing", "See [the guide](docs/gide.md).", 1},
                      LinkCase{"AnchorInOtherFile", "[keys](docs/guide.md#settings-every-key)", 0},
                      LinkCase{"AnchorMissing", "[keys](docs/guide.md#settings)", 1},
                      LinkCase{"HeadingInCodeIsNoAnchor", "[x](docs/guide.md#not-a-heading)", 1},
                      LinkCase{"AnchorInSameFile", "# Top part\n[up](#top-part) [gone](#bottom)", 1},
                      LinkCase{"ImageAndTwoLinksOnALine", "![a](docs/guide.md) and [b](nothing.png)", 1},
                      LinkCase{"CodeIsNoLink", "`[x](missing.md)`\n```\n[y](missing.md)\n```", 0},
                      LinkCase{"WebLinksSkipped", "[web](https://example.org/missing.md)", 0},
                      LinkCase{"UnclosedLink", "[oops](docs/guide.md", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocsLinks, EveryLinkOfTheReadmeAndDocsResolves) {
    const fs::path root = PELLIX_SOURCE_DIR;
    const std::vector<fs::path> files = readmeAndDocs(root);
    ASSERT_GT(files.size(), 1u) << "docs/ holds no Markdown file";
    for (const auto& file : files) {
        for (const auto& broken : brokenLinks(readWholeFile(file), file.parent_path())) {
            ADD_FAILURE() << file.lexically_relative(root).string() << ": " << broken;
        }
    }
}

// The commands the README and docs show run scripts by name: a script renamed or removed must take
// its mentions with it.
TEST(DocsLinks, EveryScriptTheReadmeAndDocsNameExists) {
    const fs::path root = PELLIX_SOURCE_DIR;
    const std::vector<fs::path> files = readmeAndDocs(root);
    const std::regex script(R"(scripts/[A-Za-z0-9_.-]+\.sh)");
    std::set<std::string> named;
    for (const auto& file : files) {
        const std::string text = readWholeFile(file);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), script); it != std::sregex_iterator();
             ++it) {
            named.insert(it->str());
            EXPECT_TRUE(fs::exists(root / it->str()))
                << file.lexically_relative(root).string() << " names " << it->str() << ", which is not there";
        }
    }
    for (const char* measuring :
         {"scripts/frame_speed.sh", "scripts/picture_distance.sh", "scripts/idle_cpu.sh"}) {
        EXPECT_TRUE(named.count(measuring))
            << measuring << " takes the figures the docs show; say how to run it";
    }
}

// --- The code map names what is there --------------------------------------------------------

// Every inline code span of a Markdown text outside fenced blocks.
std::vector<std::string> codeSpans(const std::string& markdown) {
    std::vector<std::string> spans;
    for (const auto& line : proseLines(markdown, false)) {
        for (auto open = line.find('`'); open != std::string::npos;) {
            const auto close = line.find('`', open + 1);
            if (close == std::string::npos) {
                break;
            }
            spans.push_back(line.substr(open + 1, close - open - 1));
            open = line.find('`', close + 1);
        }
    }
    return spans;
}

// The text of every source file under the code's folders of `root`, one after the other.
std::string sourcesUnder(const fs::path& root) {
    std::string text;
    for (const char* folder : {"app", "audio", "framework", "level", "render", "world", "tools"}) {
        if (!fs::exists(root / folder)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
                text += readWholeFile(entry.path());
                text += '\n';
            }
        }
    }
    return text;
}

// The spans of `markdown` that name what `root` lacks: a path (a folder, a slash, a file with its
// extension) that is no file, or a function (`name()`, `Type::name()`) that no source declares.
std::vector<std::string> missingCodeNames(const std::string& markdown, const fs::path& root) {
    const std::regex path(R"(^[a-z_]+(/[A-Za-z0-9_.-]+)+\.[a-z]+$)");
    const std::regex function(R"(^([A-Za-z_][A-Za-z0-9_]*::)*([A-Za-z_][A-Za-z0-9_]*)\(\)$)");
    const std::string sources = sourcesUnder(root);
    std::vector<std::string> missing;
    for (const std::string& span : codeSpans(markdown)) {
        std::smatch match;
        if (std::regex_match(span, path)) {
            if (!fs::exists(root / span)) {
                missing.push_back(span);
            }
        } else if (std::regex_match(span, match, function)) {
            const std::regex declared("\\b" + match[2].str() + "\\s*\\(");
            if (!std::regex_search(sources, declared)) {
                missing.push_back(span);
            }
        }
    }
    return missing;
}

TEST(CodeMap, TheCheckSeesAMissingFileAndFunction) {
    const TempTree tree;
    tree.write("app/real.h", "void realThing(int count);\n");
    const std::string markdown = "See `app/real.h` and `app/gone.h`: `realThing()`, `Table::realThing()`,\n"
                                 "`goneThing()`, `GameState::Won` and `ctest -L quick`.\n";
    EXPECT_EQ(missingCodeNames(markdown, tree.root()),
              (std::vector<std::string>{"app/gone.h", "goneThing()"}));
}

TEST(CodeMap, EveryFileAndFunctionTheCodeLayoutNamesExists) {
    const fs::path root = PELLIX_SOURCE_DIR;
    EXPECT_EQ(missingCodeNames(readWholeFile(root / "docs/code-layout.md"), root),
              std::vector<std::string>{});
}

} // namespace
