#include "desk/qt/Accessibility.h"

#include "desk/qt/Cp936.h"
#include "desk/qt/MainWindow.h"
#include "ui/Texts.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <string>

namespace {

// A control drawn by the program: a fixed role, and as its name either the name set on
// the widget or, for labels, the text it shows now (the clock line changes every second).
class DrawnControl : public QAccessibleWidget {
public:
    DrawnControl(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const auto* label = dynamic_cast<const TextLabel*>(widget()); label != nullptr)
                return fromCp936(label->text());
            if (const auto* link = dynamic_cast<const LinkLabel*>(widget()); link != nullptr)
                return fromCp936(link->text());
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* describeDrawnControl(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    if (dynamic_cast<TextLabel*>(widget) != nullptr)
        return new DrawnControl(widget, QAccessible::StaticText);
    if (dynamic_cast<LinkLabel*>(widget) != nullptr)
        return new DrawnControl(widget, QAccessible::Link);
    if (dynamic_cast<PictureBox*>(widget) != nullptr)
        return new DrawnControl(widget, QAccessible::Graphic);
    if (dynamic_cast<MainWindow*>(widget) != nullptr)
        return new DrawnControl(widget, QAccessible::Window);
    return nullptr;
}

// A label's text without its closing full-width colon: "QQ号码：" names its box "QQ号码".
QString withoutColon(const char* labelText) {
    QString text = fromCp936(labelText);
    if (text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    return text;
}

QString joined(const char* first, const char* second) {
    return fromCp936(std::string(first) + second);
}

} // namespace

void describeForAssistiveTools(MainWindow& window) {
    // Qt keeps the factories for the life of the process: install ours once. Qt deletes
    // the interfaces it gets from a factory itself.
    static const bool installed = [] {
        QAccessible::installFactory(describeDrawnControl);
        return true;
    }();
    (void)installed;

    window.setAccessibleName(fromCp936(texts::windowTitle));
    window.qqNumberEdit.setAccessibleName(withoutColon(texts::qqNumberLabel));
    window.groupNumberEdit.setAccessibleName(withoutColon(texts::groupNumberLabel));
    window.viewAvatarButton.setAccessibleName(joined(texts::viewButton, texts::avatarFrame));
    window.viewGroupIconButton.setAccessibleName(joined(texts::viewButton, texts::groupIconFrame));
    window.avatarFrame.setAccessibleName(fromCp936(texts::avatarFrame));
    window.groupIconFrame.setAccessibleName(fromCp936(texts::groupIconFrame));
    window.avatarPicture.setAccessibleName(fromCp936(texts::avatarFrame));
    window.groupIconPicture.setAccessibleName(fromCp936(texts::groupIconFrame));
    window.saveAvatarButton.setAccessibleName(fromCp936(texts::saveAvatarButton));
    window.saveGroupIconButton.setAccessibleName(fromCp936(texts::saveGroupIconButton));
}
