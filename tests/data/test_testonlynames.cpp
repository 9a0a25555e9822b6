// What only tests ask of a library (a hook, a count, an accessor) is declared
// in <name>_fortests.h beside the library's header, which the program never
// includes; a program header declares only what the program uses. This test
// reads the sources and fails on a function a program header declares to set
// the program's state for the whole process (a hook, a clock, a runner) that
// no program source uses while a test does.
//
// What it takes for a declaration and a use, reading the code alone (comments,
// strings and preprocessor lines left out), name by name:
// - Code is in declaration scope at the top, in a namespace, in a class,
//   struct or union, and in body scope in a function's body or an
//   initializer's braces. A statement in declaration scope (up to ';', '{' or
//   an access label) declares one name: a function's (the name before its
//   first '(' outside template brackets and before any '='; a member defined
//   in a .cpp as Class::name( too), else a type's (class, struct, union, enum,
//   using ... =, typedef), else a variable's (the last name before '=', '{',
//   '[', ':' or ';'); an enum's braces declare each of their enumerators.
//   Every other name in the statement (its types, its parameters' types, what
//   its initializer calls) is a use, as is every name in body scope.
// - A name a program header declares is the program's to use when some
//   source under Lodrek/ other than a <name>_fortests.h uses it. Members that
//   Qt calls (marked override) are not asked about.
// - What the program keeps for the whole process is set by a function of no
//   object (a static member, a function of a namespace) named set... or
//   clear...: every hook is such a setter, as the hook is the process's
//   (a test sets it before the program's code runs), so each hook is found.
//   Its definition in the .cpp (Class::setHook(...) { ... }) is a
//   declaration, not a use, and nothing in the program calls it.
// The scan finds more than such setters (accessors of one object, counts,
// functions the program no longer calls); the setters are what this test
// holds the headers to. It goes by names, not classes: a name the program
// uses for something else too (a method of another class of the same name)
// counts as used.

#include "support/programsources.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Token {
    QString text; // a name, "::", or one character
    int line = 0;
    bool isName() const { return !text.isEmpty() && (text[0].isLetter() || text[0] == u'_'); }
};

// The tokens of code outside its preprocessor lines; numbers left out.
QList<Token> tokens(const QString &code)
{
    QList<Token> out;
    const qsizetype n = code.size();
    int line = 1;
    bool lineStart = true;
    for (qsizetype i = 0; i < n;) {
        const QChar c = code[i];
        if (c == u'\n') {
            ++line;
            lineStart = true;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (lineStart && c == u'#') {
            // A preprocessor line, with its continuations.
            while (i < n && code[i] != u'\n')
                i += code[i] == u'\\' && i + 1 < n && code[i + 1] == u'\n' ? (++line, 2) : 1;
        } else if (c.isLetter() || c == u'_') {
            lineStart = false;
            const qsizetype from = i;
            while (i < n && (code[i].isLetterOrNumber() || code[i] == u'_'))
                ++i;
            out.append({code.mid(from, i - from), line});
        } else if (c.isDigit()) {
            lineStart = false;
            while (i < n && (code[i].isLetterOrNumber() || code[i] == u'.' || code[i] == u'\''))
                ++i;
        } else if (c == u':' && i + 1 < n && code[i + 1] == u':') {
            lineStart = false;
            out.append({QStringLiteral("::"), line});
            i += 2;
        } else {
            lineStart = false;
            out.append({QString(c), line});
            ++i;
        }
    }
    return out;
}

const QSet<QString> &keywords()
{
    static const QSet<QString> words{
        QStringLiteral("alignas"),   QStringLiteral("auto"),     QStringLiteral("bool"),        QStringLiteral("char"),
        QStringLiteral("class"),     QStringLiteral("const"),    QStringLiteral("consteval"),   QStringLiteral("constexpr"),
        QStringLiteral("constinit"), QStringLiteral("decltype"), QStringLiteral("default"),     QStringLiteral("delete"),
        QStringLiteral("double"),    QStringLiteral("enum"),     QStringLiteral("explicit"),    QStringLiteral("extern"),
        QStringLiteral("final"),     QStringLiteral("float"),    QStringLiteral("friend"),      QStringLiteral("inline"),
        QStringLiteral("int"),       QStringLiteral("long"),     QStringLiteral("mutable"),     QStringLiteral("namespace"),
        QStringLiteral("noexcept"),  QStringLiteral("operator"), QStringLiteral("override"),    QStringLiteral("private"),
        QStringLiteral("protected"), QStringLiteral("public"),   QStringLiteral("short"),       QStringLiteral("signed"),
        QStringLiteral("signals"),   QStringLiteral("slots"),    QStringLiteral("static"),      QStringLiteral("static_assert"),
        QStringLiteral("struct"),    QStringLiteral("template"), QStringLiteral("typedef"),     QStringLiteral("typename"),
        QStringLiteral("union"),     QStringLiteral("unsigned"), QStringLiteral("using"),       QStringLiteral("virtual"),
        QStringLiteral("void"),      QStringLiteral("volatile"), QStringLiteral("Q_OBJECT"),    QStringLiteral("Q_GADGET"),
        QStringLiteral("Q_SIGNALS"), QStringLiteral("Q_SLOTS"),  QStringLiteral("Q_INVOKABLE"),
    };
    return words;
}

struct Occurrence {
    QString name;
    int line = 0;
    bool declares = false;   // declares the name, else uses it
    bool qtCalls = false;    // a declaration marked override
    bool ofAnObject = false; // a class's member that is not static
    bool function = false;   // declared as a function
};

// Whether tokens[i] is an access label's last word ("public:", "public slots:").
bool endsLabel(const QList<Token> &t, qsizetype i)
{
    static const QSet<QString> labels{QStringLiteral("public"),  QStringLiteral("private"), QStringLiteral("protected"),
                                      QStringLiteral("signals"), QStringLiteral("slots"),   QStringLiteral("Q_SIGNALS"),
                                      QStringLiteral("Q_SLOTS")};
    return labels.contains(t[i].text) && i + 1 < t.size() && t[i + 1].text == u":"_s;
}

// The declared name's index among a statement's tokens, or -1.
qsizetype declaredIndex(const QList<Token> &s)
{
    qsizetype from = 0;
    // template <...>
    if (from < s.size() && s[from].text == u"template"_s && from + 1 < s.size() && s[from + 1].text == u"<"_s) {
        int depth = 0;
        for (from += 1; from < s.size(); ++from) {
            depth += s[from].text == u"<"_s ? 1 : s[from].text == u">"_s ? -1 : 0;
            if (depth == 0)
                break;
        }
        ++from;
    }
    // [[attributes]]
    while (from + 1 < s.size() && s[from].text == u"["_s && s[from + 1].text == u"["_s) {
        while (from < s.size() && s[from].text != u"]"_s)
            ++from;
        from += 2;
    }
    if (from >= s.size())
        return -1;
    const QString &first = s[from].text;
    if (first == u"friend"_s || first == u"namespace"_s || first == u"static_assert"_s)
        return -1;
    if (first == u"using"_s) {
        for (qsizetype i = from; i < s.size(); ++i)
            if (s[i].text == u"="_s)
                return from + 1 < i && s[from + 1].isName() ? from + 1 : -1;
        return -1; // using namespace, using Base::name
    }
    if (first == u"typedef"_s) {
        for (qsizetype i = s.size() - 1; i > from; --i)
            if (s[i].isName() && !keywords().contains(s[i].text))
                return i;
        return -1;
    }
    if (first == u"class"_s || first == u"struct"_s || first == u"union"_s || first == u"enum"_s) {
        qsizetype i = from + 1;
        while (i < s.size() && (s[i].text == u"class"_s || s[i].text == u"struct"_s))
            ++i;
        return i < s.size() && s[i].isName() ? i : -1;
    }
    // A function: the name before the first '(' outside brackets and before
    // any '='.
    int depth = 0;
    for (qsizetype i = from; i < s.size(); ++i) {
        const QString &t = s[i].text;
        if (t == u"<"_s || t == u"["_s) {
            ++depth;
        } else if (t == u">"_s || t == u"]"_s) {
            --depth;
        } else if (depth == 0 && t == u"="_s) {
            break;
        } else if (depth == 0 && t == u"("_s) {
            if (i > from && s[i - 1].isName() && !keywords().contains(s[i - 1].text))
                return i - 1;
            return -1; // an operator, a cast, a macro's parentheses
        } else if (t == u"("_s) {
            ++depth;
        } else if (t == u")"_s) {
            --depth;
        }
    }
    // A variable: the last name before '=', '{', '[', ':' or the end.
    qsizetype last = -1;
    depth = 0;
    for (qsizetype i = from; i < s.size(); ++i) {
        const QString &t = s[i].text;
        if (t == u"<"_s) {
            ++depth;
        } else if (t == u">"_s) {
            --depth;
        } else if (depth == 0 && (t == u"="_s || t == u"{"_s || t == u"["_s || t == u":"_s)) {
            break;
        } else if (s[i].isName() && !keywords().contains(t)) {
            if (depth == 0)
                last = i;
        }
    }
    return last;
}

// Every name in code with whether it is declared or used there.
QList<Occurrence> occurrences(const QString &code)
{
    enum class Scope { Declarations, Members, Enumerators, Body };
    const QList<Token> t = tokens(code);
    QList<Occurrence> out;
    QList<Scope> scopes{Scope::Declarations};
    QList<Token> statement;

    auto use = [&](const Token &tok) {
        if (tok.isName() && !keywords().contains(tok.text))
            out.append({tok.text, tok.line, false, false, false, false});
    };
    // Ends the statement gathered so far; opening tells whether a '{' ends
    // it, and then what the braces hold.
    auto endStatement = [&](bool opening) {
        const qsizetype declared = declaredIndex(statement);
        bool overrides = false, hasParen = false, hasEquals = false, isStatic = false;
        QString head;
        for (const Token &tok : statement) {
            overrides = overrides || tok.text == u"override"_s;
            isStatic = isStatic || tok.text == u"static"_s;
            hasParen = hasParen || tok.text == u"("_s;
            hasEquals = hasEquals || tok.text == u"="_s;
            if (head.isEmpty() && tok.isName() && tok.text != u"template"_s)
                head = tok.text;
        }
        for (qsizetype i = 0; i < statement.size(); ++i) {
            if (i == declared)
                out.append(
                    {statement[i].text, statement[i].line, true, overrides,
                     scopes.last() == Scope::Members && !isStatic && head != u"using"_s && head != u"enum"_s && head != u"class"_s
                         && head != u"struct"_s,
                     i + 1 < statement.size() && statement[i + 1].text == u"("_s && head != u"using"_s && head != u"typedef"_s});
            else
                use(statement[i]);
        }
        if (opening) {
            const bool typeOrSpace =
                head == u"namespace"_s || head == u"class"_s || head == u"struct"_s || head == u"union"_s || head == u"extern"_s;
            if (head == u"enum"_s)
                scopes.append(Scope::Enumerators);
            else if (typeOrSpace && !hasParen && !hasEquals)
                scopes.append(head == u"namespace"_s || head == u"extern"_s ? Scope::Declarations : Scope::Members);
            else
                scopes.append(Scope::Body);
        }
        statement.clear();
    };

    bool enumeratorNext = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const Token &tok = t[i];
        const Scope scope = scopes.last();
        if (scope == Scope::Body) {
            if (tok.text == u"{"_s)
                scopes.append(Scope::Body);
            else if (tok.text == u"}"_s)
                scopes.removeLast();
            else
                use(tok);
            continue;
        }
        if (scope == Scope::Enumerators) {
            if (tok.text == u"}"_s) {
                scopes.removeLast();
            } else if (tok.text == u","_s) {
                enumeratorNext = true;
            } else if (tok.isName()) {
                if (enumeratorNext || (i > 0 && t[i - 1].text == u"{"_s))
                    out.append({tok.text, tok.line, true, false, false, false});
                else
                    use(tok);
                enumeratorNext = false;
            } else if (tok.text == u"{"_s || tok.text == u"("_s) {
                // An enumerator's value: read in body scope.
                if (tok.text == u"{"_s)
                    scopes.append(Scope::Body);
            }
            continue;
        }
        if (tok.text == u";"_s) {
            endStatement(false);
        } else if (tok.text == u"{"_s) {
            endStatement(true);
        } else if (tok.text == u"}"_s) {
            endStatement(false);
            if (scopes.size() > 1)
                scopes.removeLast();
        } else if (endsLabel(t, i)) {
            statement.clear();
            ++i; // its ':'
        } else if (tok.text == u"Q_OBJECT"_s || tok.text == u"Q_GADGET"_s) {
            statement.clear();
        } else if (statement.isEmpty() && tok.text.startsWith(u"Q_"_s) && i + 1 < t.size() && t[i + 1].text == u"("_s) {
            // A Qt macro at a statement's start (Q_DECLARE_METATYPE(X)),
            // which may end without ';': its arguments are uses.
            int depth = 0;
            for (++i; i < t.size(); ++i) {
                depth += t[i].text == u"("_s ? 1 : t[i].text == u")"_s ? -1 : 0;
                use(t[i]);
                if (depth == 0)
                    break;
            }
        } else {
            statement.append(tok);
        }
    }
    endStatement(false);
    return out;
}

bool isProgramHeader(const QString &file) { return file.endsWith(u".h"_s) && !file.endsWith(u"_fortests.h"_s); }

struct Finding {
    QString header;
    int line;
    QString name;
    QString test;
    bool ofAnObject = false;
    bool function = false;
};

// The names program headers declare that no program source uses while a
// test does; program and tests as (file, code).
QList<Finding> testOnlyNames(const QList<ProgramSource> &program, const QList<ProgramSource> &tests)
{
    QSet<QString> usedByProgram;
    QList<Finding> candidates;
    for (const auto &[file, code] : program) {
        if (file.endsWith(u"_fortests.h"_s))
            continue;
        const bool header = isProgramHeader(file);
        for (const Occurrence &o : occurrences(code)) {
            if (!o.declares)
                usedByProgram.insert(o.name);
            else if (header && !o.qtCalls)
                candidates.append({file, o.line, o.name, {}, o.ofAnObject, o.function});
        }
    }
    QHash<QString, QString> usedByTests; // name -> a test file using it
    for (const auto &[file, code] : tests)
        for (const Token &tok : tokens(code))
            if (tok.isName() && !usedByTests.contains(tok.text))
                usedByTests.insert(tok.text, file);
    QList<Finding> found;
    for (Finding &c : candidates) {
        if (usedByProgram.contains(c.name) || !usedByTests.contains(c.name))
            continue;
        c.test = usedByTests.value(c.name);
        found.append(c);
    }
    return found;
}

// What the program keeps for the whole process is set through a function of
// no object: a static member or a function of a namespace, named set... or
// clear... . A hook for tests is such state, and so is every clock, runner,
// source or wait a test puts in the program's place.
QList<Finding> processSetters(const QList<Finding> &found)
{
    static const QRegularExpression setter(QStringLiteral("^(set|Set|clear|Clear)[A-Z]"));
    QList<Finding> out;
    for (const Finding &f : found)
        if (f.function && !f.ofAnObject && setter.match(f.name).hasMatch())
            out.append(f);
    return out;
}

std::string listed(const QList<Finding> &found)
{
    std::string out;
    for (const Finding &f : found)
        out += "\n  Lodrek/" + f.header.toStdString() + ":" + std::to_string(f.line) + ": " + f.name.toStdString()
            + " (used by tests/" + f.test.toStdString() + ")";
    return out;
}

QStringList names(const QList<Finding> &found)
{
    QStringList out;
    for (const Finding &f : found)
        out.append(f.name);
    out.sort();
    return out;
}

} // namespace

// Each kind of declaration a program header makes, used by a test only, by
// the program, or in its own definition only.
TEST(TestOnlyNames, TheScanTellsDeclarationsFromUses)
{
    const QString header = QStringLiteral(R"(#pragma once
#include <functional>
class QWidget;
namespace rules {
int waiting();
int asked();
void setClock(std::function<QDate()> clock);
void setShared(int value);
}
class Writer : public QObject {
    Q_)" // split, or the build's moc takes this file for a class of Qt's
                                          R"(OBJECT
public:
    enum class Step { SyncFile, Rename = 2 };
    using Hook = std::function<int(Step step, const QString &target)>;
    static void setStepHook(Hook hook);
    static int started();
    bool reading() const { return m_reading; }
    void setName(const QString &name);
    bool event(QEvent *e) override;
    int size() const;
    static constexpr int kPart = 1 << 20;
    static constexpr int kTestPart = 2;
public slots:
    void refresh();
signals:
    void done(int code);
private:
    int helper(int hookValue);
    bool m_reading = false;
    std::function<void()> m_onDone;
};
inline int twice(int x) { return 2 * rules::asked() + x; }
)");
    const QString source = QStringLiteral(R"(#include "writer.h"
namespace {
Writer::Hook s_hook;
int s_started = 0;
std::function<QDate()> s_clock;
}
namespace rules {
int waiting() { return 0; }
int asked() { return 1; }
void setClock(std::function<QDate()> clock) { s_clock = std::move(clock); }
void setShared(int) {}
}
void Writer::setStepHook(Hook hook) { s_hook = std::move(hook); }
int Writer::started() { return s_started; }
void Writer::setName(const QString &) {}
bool Writer::event(QEvent *e) { return QObject::event(e); }
int Writer::size() const
{
    ++s_started;
    if (s_hook)
        s_hook(Step::SyncFile, QString());
    emit done(helper(kPart));
    return 0;
}
int Writer::helper(int) { return 1; }
void Writer::refresh() { rules::setShared(1); }
)");
    const QString user = QStringLiteral(R"(#include "writer.h"
void useIt(Writer &w) { connect(&w, &Writer::refresh, &w, &Writer::refresh); w.size(); twice(1); }
)");
    const QString test = QStringLiteral(R"(#include "writer.h"
TEST(W, X) {
    Writer::setStepHook([](Writer::Step step, const QString &) { return step == Writer::Step::Rename ? 5 : 0; });
    rules::setClock([] { return QDate(2026, 1, 1); });
    rules::setShared(2);
    EXPECT_EQ(Writer::started(), 0);
    EXPECT_EQ(rules::waiting(), 0);
    Writer w; EXPECT_FALSE(w.reading()); w.setName("a"); w.event(nullptr); w.size(); w.refresh();
    EXPECT_EQ(Writer::kTestPart, 2); EXPECT_EQ(Writer::kPart, 1 << 20);
}
)");
    const QList<ProgramSource> program{{QStringLiteral("writer.h"), codeOnly(header)},
                                       {QStringLiteral("writer.cpp"), codeOnly(source)},
                                       {QStringLiteral("user.cpp"), codeOnly(user)}};
    const QList<ProgramSource> tests{{QStringLiteral("test_writer.cpp"), codeOnly(test)}};
    const QList<Finding> found = testOnlyNames(program, tests);
    EXPECT_EQ(names(found),
              (QStringList{u"Rename"_s, u"kTestPart"_s, u"reading"_s, u"setClock"_s, u"setName"_s, u"setStepHook"_s, u"started"_s,
                           u"waiting"_s}))
        << listed(found);
    EXPECT_EQ(names(processSetters(found)), (QStringList{u"setClock"_s, u"setStepHook"_s})) << listed(found);

    // Declared in a header for tests, they are no longer asked about.
    const QString forTests = QStringLiteral(R"(#pragma once
namespace rules {
int waiting();
void setClock(std::function<QDate()> clock);
}
namespace writer {
void setStepHook(Writer::Hook hook);
}
)");
    QList<ProgramSource> moved = program;
    moved[0]
        .code.replace(u"int waiting();"_s, QString())
        .replace(u"void setClock(std::function<QDate()> clock);"_s, QString())
        .replace(u"static void setStepHook(Hook hook);"_s, QString());
    moved[1].code.replace(u"void Writer::setStepHook(Hook hook)"_s, u"void writer::setStepHook(Writer::Hook hook)"_s);
    moved.append({QStringLiteral("writer_fortests.h"), codeOnly(forTests)});
    const QList<Finding> left = testOnlyNames(moved, tests);
    EXPECT_EQ(names(left), (QStringList{u"Rename"_s, u"kTestPart"_s, u"reading"_s, u"setName"_s, u"started"_s})) << listed(left);
    EXPECT_TRUE(processSetters(left).isEmpty()) << listed(left);
}

TEST(TestOnlyNames, ProgramHeadersDeclareNoSetterOnlyTestsUse)
{
    const QList<ProgramSource> program = programSources();
    const QList<ProgramSource> tests = sourcesUnder(QStringLiteral("tests"));
    // The scan saw the tree.
    ASSERT_GT(program.size(), 200);
    ASSERT_GT(tests.size(), 100);
    const QList<Finding> found = processSetters(testOnlyNames(program, tests));
    EXPECT_TRUE(found.isEmpty()) << "set in a program header for tests alone; declare it in the header's "
                                    "<name>_fortests.h:"
                                 << listed(found);
}
