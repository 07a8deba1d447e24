/*
 * Shows a save dialog built from a SaveFileRequest's flags, title, extension, type list and
 * proposed name. Its accept runs refusal, so a name that cannot be stored keeps the dialog open.
 * getSaveFileName then writes the path and the bare name back as code page 936 bytes, and may make
 * the chosen folder current.
 */
#include "desk/qt/SaveFileDialog.h"

#include "desk/qt/Cp936.h"
#include "desk/qt/FileNames.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <cstring>

namespace {

QString bufferText(const char* buffer, std::size_t size) {
    return fromCp936(std::string_view(buffer, strnlen(buffer, size)));
}

// The type list's pairs as Qt's name filters: the description, and its pattern in
// brackets when the pair has one.
QStringList typeEntries(const std::string& list) {
    QStringList filters;
    std::size_t at = 0;
    // The list is NUL-separated pairs ended by an empty description. For example, "Pictures" NUL
    // "*.png;*.jpg" NUL NUL gives "Pictures (*.png *.jpg)". A description at the very end with
    // nothing after it gets no pattern.
    while (at < list.size() && list[at] != '\0') {
        const std::string description(list.c_str() + at);
        at += description.size() + 1;
        const std::string pattern =
            at < list.size() ? std::string(list.c_str() + at) : std::string();
        at += pattern.size() + 1;
        QString filter = fromCp936(description);
        if (!pattern.empty())
            filter += QStringLiteral(" (") + fromCp936(pattern).replace(u';', u' ') + u')';
        filters << filter;
    }
    return filters;
}

// As the file functions judge it: the user's own right, and some write permission bit,
// which even the superuser needs.
bool mayWriteFolder(const QString& path) {
    const QFileInfo folder(path);
    const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return folder.isDir() && folder.isWritable() && (folder.permissions() & writeBits) != 0;
}

QString startFolder() {
    const QString current = QDir::currentPath();
    return mayWriteFolder(current) ? current : QDir::homePath();
}

class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget* owner, const SaveFileRequest& asked) : QFileDialog(owner), request(asked) {
        setAcceptMode(AcceptSave);
        setFileMode(AnyFile);
        setOption(DontUseNativeDialog);
        // Qt asks before replacing a file only when the request carries the overwrite-prompt flag.
        setOption(DontConfirmOverwrite, (request.flags & ofnOverwritePrompt) == 0);
        setWindowModality(Qt::WindowModal);
        if (request.title)
            setWindowTitle(fromCp936(*request.title));
        if (request.defaultExtension)
            setDefaultSuffix(fromCp936(*request.defaultExtension));
        proposeName();
        if (request.filter)
            selectType(typeEntries(*request.filter));
    }

protected:
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        if ((request.flags & ofnEnableHook) != 0 && parentWidget() != nullptr) {
            QRect frame = frameGeometry();
            frame.moveCenter(parentWidget()->frameGeometry().center());
            move(frame.topLeft());
        }
    }

    void accept() override {
        const QStringList files = selectedFiles();
        // An empty selection or a folder goes to the base dialog unchecked; refusal judges only
        // file names.
        if (files.isEmpty() || QFileInfo(files.first()).isDir())
            return QFileDialog::accept();
        const QString problem = refusal(files.first());
        if (!problem.isEmpty()) {
            QMessageBox::warning(this, windowTitle(), problem);
            return;
        }
        QFileDialog::accept();
    }

private:
    void proposeName() {
        const QString proposed = bufferText(request.file.data(), request.file.size());
        const qsizetype slash = proposed.lastIndexOf(u'/');
        // A folder in the proposed name wins over initialDir, which wins over startFolder.
        // "/home/a/pic.png" opens /home/a with pic.png selected, and "/pic.png" opens the root. A
        // bare name has slash -1, so mid(0) selects it whole.
        if (slash >= 0)
            setDirectory(slash == 0 ? QStringLiteral("/") : proposed.left(slash));
        else if (request.initialDir)
            setDirectory(fromCp936(*request.initialDir));
        else
            setDirectory(startFolder());
        selectFile(proposed.mid(slash + 1));
    }

    void selectType(const QStringList& filters) {
        setNameFilters(filters);
        // filterIndex counts from 1; a value of 0, or one past the list, leaves the selection to
        // Qt.
        if (request.filterIndex >= 1 &&
            request.filterIndex <= static_cast<std::uint32_t>(filters.size()))
            selectNameFilter(filters.at(request.filterIndex - 1));
    }

    QString refusal(const QString& path) const {
        const std::optional<std::string> bytes = cp936FileName(path);
        if (!bytes)
            return QString::fromUtf8("文件名中有无法保存的字符，请换一个文件名。\n%1").arg(path);
        // Both limits must keep room for the terminating NUL. With maxFile 260, a 259-byte path
        // passes and a 260-byte one is refused. copyText repeats the buffer-size check.
        if (bytes->size() >= request.maxFile || bytes->size() >= request.file.size())
            return QString::fromUtf8("文件路径太长，请换一个较短的文件名或文件夹。");
        if ((request.flags & ofnPathMustExist) != 0 &&
            !QFileInfo(QFileInfo(path).absolutePath()).isDir())
            return QString::fromUtf8("文件夹不存在，请检查路径后重试。");
        return {};
    }

    const SaveFileRequest& request;
};

// Fails when the text plus its NUL does not fit, and in that case leaves the buffer unchanged.
template <std::size_t size> bool copyText(std::array<char, size>& buffer, const std::string& text) {
    if (text.size() >= size)
        return false;
    std::memcpy(buffer.data(), text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

// Gives the owner its input back and the focus to the control that had it before.
class FocusReturn {
public:
    explicit FocusReturn(QWidget* dialogOwner)
        : owner(dialogOwner), focused(QApplication::focusWidget()) {}
    ~FocusReturn() {
        if (owner == nullptr)
            return;
        owner->activateWindow();
        // The QPointers become null if either widget was destroyed meanwhile. Focus is returned
        // only within the owner's own top-level window.
        if (focused != nullptr && focused->window() == owner->window())
            focused->setFocus();
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> owner;
    QPointer<QWidget> focused;
};

} // namespace

bool getSaveFileName(SaveFileRequest& request, QWidget* owner) {
    // Declared before the dialog so that it is destroyed after it: the owner is reactivated once
    // the dialog is gone.
    const FocusReturn focusReturn(owner);
    SaveDialog dialog(owner, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().first();
    const std::optional<std::string> bytes = cp936FileName(path);
    if (!bytes || !copyText(request.file, *bytes))
        return false;
    const std::optional<std::string> title = cp936FileName(QFileInfo(path).fileName());
    // A bare name that cannot be encoded or does not fit leaves the title buffer empty rather than
    // failing the call.
    if (!title || !copyText(request.fileTitle, *title))
        request.fileTitle.fill('\0');
    if ((request.flags & ofnNoChangeDir) == 0)
        QDir::setCurrent(QFileInfo(path).absolutePath());
    return true;
}
