// What a screen reader learns about the window through Qt's accessibility interface:
// every control has its role and a name, can be reached from the window, and the clock
// line's name follows its text.
#include "desk/qt/Cp936.h"
#include "tests/window/QtTestMain.h"
#include "desk/qt/MainWindow.h"

#include <QAccessible>
#include <QSet>

namespace {

// One row of the table: the widget, the role Qt's accessibility interface must report for it, and
// the exact name it must expose.
struct Expected {
    QWidget* control;
    QAccessible::Role role;
    QString name;
};

// The expected names are written as UTF-8 literals, so each one is turned into a QString here
// before it is compared with what the interface returns.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Every interface below the given one, depth first.
void collect(QAccessibleInterface* parent, QSet<QObject*>& found) {
    // Walks the children by index and records each child's QObject before going deeper. The set
    // only records presence: a widget met twice is stored once, and the order of the walk does not
    // matter.
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface* child = parent->child(i);
        // A child index can yield no interface; it is skipped so the rest of the siblings are
        // still walked.
        if (child == nullptr)
            continue;
        found.insert(child->object());
        collect(child, found);
    }
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlHasItsRoleAndName() {
        MainWindow window;
        const QList<Expected> table{
            {&window, QAccessible::Window, utf8("Tavimor")},
            {&window.qqNumberLabel, QAccessible::StaticText, utf8("QQ号码：")},
            {&window.qqNumberEdit, QAccessible::EditableText, utf8("QQ号码")},
            {&window.viewAvatarButton, QAccessible::Button, utf8("查看QQ头像")},
            {&window.groupNumberLabel, QAccessible::StaticText, utf8("群号码：")},
            {&window.groupNumberEdit, QAccessible::EditableText, utf8("群号码")},
            {&window.viewGroupIconButton, QAccessible::Button, utf8("查看群图标")},
            {&window.avatarFrame, QAccessible::Grouping, utf8("QQ头像")},
            {&window.avatarPicture, QAccessible::Graphic, utf8("QQ头像")},
            {&window.groupIconFrame, QAccessible::Grouping, utf8("群图标")},
            {&window.groupIconPicture, QAccessible::Graphic, utf8("群图标")},
            {&window.saveAvatarButton, QAccessible::Button, utf8("保存QQ头像")},
            {&window.saveGroupIconButton, QAccessible::Button, utf8("保存群图标")},
            {&window.clockLabel, QAccessible::StaticText, utf8("现在时间：")},
            {&window.makerLink, QAccessible::Link, utf8("开发：Orvinta")},
            {&window.versionLabel, QAccessible::StaticText, utf8("版本号：Ver1.0")},
        };
        // Each row is checked on its own. A missing interface fails with the widget's objectName,
        // so the failure says which control has no interface.
        for (const Expected& row : table) {
            QAccessibleInterface* control = QAccessible::queryAccessibleInterface(row.control);
            QVERIFY2(control != nullptr, qPrintable(row.control->objectName()));
            QCOMPARE(control->role(), row.role);
            QCOMPARE(control->text(QAccessible::Name), row.name);
        }
    }

    void everyControlCanBeReachedFromTheWindow() {
        MainWindow window;
        window.show();
        QSet<QObject*> found;
        collect(QAccessible::queryAccessibleInterface(&window), found);
        // Only named widgets are required to be found; every one of them has to turn up in the
        // tree walked from the window's interface.
        for (QWidget* control : window.findChildren<QWidget*>(Qt::FindChildrenRecursively)) {
            if (control->objectName().isEmpty())
                continue; // Qt's own parts of a control
            QVERIFY2(found.contains(control), qPrintable(control->objectName()));
        }
        // Both pictures are checked by address as well, so they must be reachable even if they
        // carry no objectName and were skipped by the loop above.
        QCOMPARE(found.contains(&window.avatarPicture), true);
        QCOMPARE(found.contains(&window.groupIconPicture), true);
    }

    void theClockLinesNameIsItsText() {
        MainWindow window;
        // The clock text goes through toCp936 before setText, but the name is compared with the
        // string as it was before that conversion. The label's accessible name must therefore give
        // back the same characters that were put in.
        window.clockLabel.setText(toCp936(utf8("现在时间：2026年12月12日 18:00:01")));
        QCOMPARE(QAccessible::queryAccessibleInterface(&window.clockLabel)->text(QAccessible::Name),
                 utf8("现在时间：2026年12月12日 18:00:01"));
    }
};

TAVIMOR_QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
