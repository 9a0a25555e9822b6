// Letters as the X server shows them: the company list's name editor, in the
// program's font and look, shows the dots of "Ü" typed into a company's name
// whole, as the same letters drawn with room to spare show them, in each
// family of letters a desktop may give the program (its size the program's).

#include "app/application.h"
#include "shell/orgselect.h"
#include "ui/look.h"
#include "ui/messages.h"
#include "ui/uitest.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace {

// A state the server reaches, however loaded the machine, well within this.
constexpr int kCapMs = 60000;

// The rows of an image, within area, that hold ink (a pixel darker than
// half-way): the first and the last; none when no row does.
std::optional<std::pair<int, int>> inkRows(const QImage &image, const QRect &area)
{
    std::optional<std::pair<int, int>> rows;
    const QRect within = area.intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (!rows)
                    rows = std::pair{y, y};
                rows->second = y;
                break;
            }
    return rows;
}

// The program's font and look for the test's windows, as the program sets
// them at its start on a desktop whose letters are of family; the test
// program's own again afterwards.
class ProgramLook {
public:
    explicit ProgramLook(const QString &family) : m_font(QApplication::font()), m_style(QApplication::style()->name())
    {
        QFont desktop = m_font;
        desktop.setFamily(family);
        QApplication::setFont(desktop);
        setProgramFont();
        QApplication::setStyle(createLodrekStyle());
    }
    ~ProgramLook()
    {
        QApplication::setStyle(QStyleFactory::create(m_style));
        QApplication::setFont(m_font);
    }

private:
    QFont m_font;
    QString m_style;
};

} // namespace

class LettersOnScreen : public ::testing::TestWithParam<const char *> {};

TEST_P(LettersOnScreen, TheCompanyListsEditorShowsTheDotsOfUWhole)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "this test needs the X server";
    const ProgramLook look(QString::fromLatin1(GetParam()));
    ScriptedDialogs boxes; // a company list that does not read says so here
    const QString name = QStringLiteral("ÜÜÜ");
    if (!QFontInfo(QApplication::font()).family().startsWith(QString::fromLatin1(GetParam())))
        GTEST_SKIP() << "no letters of the family on this machine: " << QFontInfo(QApplication::font()).family().toStdString();
    OrgSelectDlg dlg;
    dlg.gridCtrl.Clear();
    dlg.gridCtrl.Add({0, name, QStringLiteral("Lodrek0001.db"), QStringLiteral("1"), QString()});
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(dlg.gridCtrl.SetCursor(0));
    ASSERT_TRUE(dlg.gridCtrl.StartEdit());
    EXPECT_TRUE(dlg.nameEdit.isVisible());
    // The letters typed as the user types them, the cursor then put after
    // spaces so that its line stands clear of them.
    dlg.nameEdit.setText(QString());
    typeText(&dlg.nameEdit, name + QStringLiteral("      "));
    dlg.nameEdit.deselect();
    dlg.nameEdit.end(false);
    // Where the letters stand in the field: from the contents' left edge,
    // the advance of the letters alone, inside the field's frame, which is
    // drawn dark.
    QStyleOptionFrame opt;
    opt.initFrom(&dlg.nameEdit);
    opt.rect = dlg.nameEdit.rect();
    opt.lineWidth = dlg.nameEdit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &dlg.nameEdit);
    const QRect contents = dlg.nameEdit.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &dlg.nameEdit);
    const QFontMetrics metrics = dlg.nameEdit.fontMetrics();
    const int left = contents.left() + dlg.nameEdit.textMargins().left();
    const int advance = metrics.horizontalAdvance(name);
    const QRect letters(left + 1, contents.top(), advance - 2, contents.height());
    // What the server shows, once the window has been drawn there.
    const QRect field(dlg.nameEdit.mapTo(&dlg, QPoint(0, 0)), dlg.nameEdit.size());
    QImage shown;
    std::optional<std::pair<int, int>> onScreen;
    for (QDeadlineTimer cap(kCapMs); !onScreen && !cap.hasExpired();) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        shown = dlg.screen()->grabWindow(dlg.winId(), field.x(), field.y(), field.width(), field.height()).toImage();
        // Drawn: the field's light ground past the letters.
        const QPoint ground(contents.right() - 2, contents.center().y());
        if (shown.rect().contains(ground) && qGray(shown.pixel(ground)) > 192)
            onScreen = inkRows(shown, letters);
    }
    // The same letters in the same font, drawn with room above and below.
    QImage whole(advance + 8, metrics.height() * 3, QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        QPainter p(&whole);
        p.setFont(dlg.nameEdit.font());
        p.setPen(Qt::black);
        p.drawText(QPoint(4, metrics.height() + metrics.ascent()), name);
    }
    const std::optional<std::pair<int, int>> drawnWhole = inkRows(whole, QRect(4, 0, advance, whole.height()));
    ASSERT_TRUE(drawnWhole);
    ASSERT_TRUE(onScreen) << "no letters seen in the field";
    const int heightOnScreen = onScreen->second - onScreen->first + 1;
    const int heightWhole = drawnWhole->second - drawnWhole->first + 1;
    // Letters cut by the field's edge would reach it.
    EXPECT_GT(onScreen->first, contents.top());
    EXPECT_LT(onScreen->second, contents.bottom());
    EXPECT_GE(heightOnScreen, heightWhole) << "field " << field.width() << "x" << field.height() << ", contents "
                                           << contents.height() << ", font height " << metrics.height() << ", ink rows "
                                           << onScreen->first << "-" << onScreen->second << " of " << shown.height();
    // A picture for a person to look at, when asked for.
    if (const QString dir = qEnvironmentVariable("LODREK_SCREENSHOT_DIR"); !dir.isEmpty())
        shown.save(dir + QStringLiteral("/company-name-editor-%1.png").arg(QString::fromLatin1(GetParam())));
    dlg.gridCtrl.CancelEdit();
}

// The families of letters found on the machine: sans and serif, narrow and
// wide, some with tall accents.
INSTANTIATE_TEST_SUITE_P(Families, LettersOnScreen,
                         ::testing::Values("DejaVu Sans", "Liberation Sans", "Nimbus Sans", "URW Gothic", "DejaVu Serif", "C059",
                                           "Nimbus Roman"),
                         [](const ::testing::TestParamInfo<const char *> &family) {
                             std::string name = family.param;
                             std::erase(name, ' ');
                             return name;
                         });
