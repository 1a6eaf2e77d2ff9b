/*
 * Carries out the core's platform requests with Qt: a clock started at construction, factories for
 * timer, UDP, TCP and HTTP drivers, message, question, colour and text-input boxes, dialogs for
 * the core's forms, file and registry lookups, the clipboard, detached processes and palette
 * colours. Boxes are parented to the active modal widget, or else to the main window. A form can
 * be shown only after registerDialog has mapped it to its QDialog; an unmapped form opens nothing.
 */
#include "qt/QtPlatform.h"

#include "qtcore/QtTcpDriver.h"
#include "qtcore/QtTimerDriver.h"
#include "qtcore/QtUdpDriver.h"
#include "qtcore/TickCount.h"
#include "qt/DisplayText.h"
#include "qtcore/QtHttpDriver.h"
#include "qt/RegistryReader.h"

#include "toolkit/Form.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QProcess>
#include <QStringList>

namespace gui {

QtPlatform::QtPlatform(QString title) : m_title(std::move(title)) {
    m_clock.start();
}

void QtPlatform::registerDialog(const tk::Form& form, QDialog* dialog) {
    // Keyed by the form's address, so registering the same form again replaces its dialog.
    m_dialogs[&form] = dialog;
}

std::uint32_t QtPlatform::tickCount() {
    return qtcore::tickCountOf(m_clock);
}

// Each factory returns a driver for the given core object, and the caller owns it.
std::unique_ptr<tk::TimerDriver> QtPlatform::createTimerDriver(tk::Timer& timer) {
    return std::make_unique<qtcore::QtTimerDriver>(timer);
}

std::unique_ptr<tk::UdpDriver> QtPlatform::createUdpDriver(tk::UdpSocket& socket) {
    return std::make_unique<qtcore::QtUdpDriver>(socket);
}

std::unique_ptr<tk::TcpDriver> QtPlatform::createTcpDriver(tk::TcpClientSocket& socket) {
    return std::make_unique<qtcore::QtTcpDriver>(socket);
}

std::unique_ptr<tk::HttpDriver> QtPlatform::createHttpDriver(tk::HttpClient& client) {
    return std::make_unique<qtcore::QtHttpDriver>(client);
}

QWidget* QtPlatform::dialogParent() const {
    // An open modal dialog comes first so the new box stacks over it; the main window may yield
    // null, which leaves the box without a parent.
    if (QWidget* active = QApplication::activeModalWidget()) {
        return active;
    }
    return m_mainWindow.data();
}

void QtPlatform::showMessage(std::string_view text) {
    QMessageBox box(QMessageBox::NoIcon, m_title, toDisplay(text), QMessageBox::Ok, dialogParent());
    box.exec();
}

bool QtPlatform::confirm(std::string_view text) {
    QMessageBox box(QMessageBox::Question, m_title, toDisplay(text),
                    QMessageBox::Yes | QMessageBox::No, dialogParent());
    // Enter chooses Yes and Escape chooses No, so closing the box counts as a refusal; only Yes
    // returns true.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

tk::ModalResult QtPlatform::showModal(tk::Form& form) {
    const auto found = m_dialogs.find(&form);
    // An unregistered form, or one whose entry is null, counts as cancelled without showing
    // anything.
    if (found == m_dialogs.end() || found->second.isNull()) {
        return tk::ModalResult::Cancel;
    }
    QDialog* dialog = found->second.data();
    // The title follows the form's caption at each showing; exec blocks, and any result other than
    // Accepted maps to Cancel.
    dialog->setWindowTitle(toDisplay(form.caption()));
    return dialog->exec() == QDialog::Accepted ? tk::ModalResult::Ok : tk::ModalResult::Cancel;
}

void QtPlatform::showForm(tk::Form& form) {
    const auto found = m_dialogs.find(&form);
    if (found == m_dialogs.end() || found->second.isNull()) {
        return;
    }
    QDialog* dialog = found->second.data();
    dialog->setWindowTitle(toDisplay(form.caption()));
    // A dialog run modally before with exec is made modeless again; raise and activateWindow bring
    // a dialog that is already open to the front.
    dialog->setModal(false);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

std::optional<tk::Color> QtPlatform::chooseColor(tk::Color initial) {
    const QColor chosen = QColorDialog::getColor(toQColor(initial), dialogParent());
    // QColorDialog returns an invalid colour when the user cancels.
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return fromQColor(chosen);
}

std::optional<std::string> QtPlatform::inputQuery(std::string_view title, std::string_view prompt,
                                                  std::string_view preset) {
    // The box belongs to the window that asks (a tool window may stay on
    // top of the main window).
    QWidget* parent = QApplication::activeWindow();
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent ? parent : dialogParent(), toDisplay(title), toDisplay(prompt),
                              QLineEdit::Normal, toDisplay(preset), &ok);
    // Cancel yields nullopt, while OK with an empty box yields an empty string.
    if (!ok) {
        return std::nullopt;
    }
    return toCore(text);
}

bool QtPlatform::fileExists(const std::string& path) {
    // An empty path is false at once, and isFile is false for directories too.
    if (path.empty()) {
        return false;
    }
    return QFileInfo(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()))).isFile();
}

std::optional<std::string> QtPlatform::readRegistryString(const std::string& key,
                                                          const std::string& name) {
    return readLocalMachineString(key, name);
}

std::string QtPlatform::clipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? toCore(clipboard->text()) : std::string();
}

void QtPlatform::setClipboardText(const std::string& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(toDisplay(text));
    }
}

tk::ProcessStart QtPlatform::startProcess(const std::string& program,
                                          const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) {
        list.append(QString::fromUtf8(argument.data(), static_cast<qsizetype>(argument.size())));
    }
    QProcess process;
    // The program name is decoded as a file name in the local encoding, and the arguments as
    // UTF-8.
    process.setProgram(QFile::decodeName(QByteArray::fromStdString(program)));
    process.setArguments(list);
    // startDetached runs the program on its own, so the local QProcess may go out of scope; on
    // failure its error text is returned.
    if (process.startDetached()) {
        return {true, {}};
    }
    return {false, toCore(process.errorString())};
}

tk::Color QtPlatform::systemColor(tk::SystemColor which) {
    const QPalette palette = QApplication::palette();
    switch (which) {
    case tk::SystemColor::Highlight:
        // The selection colours come from the Active group, and the rest use the palette's current
        // group.
        return fromQColor(palette.color(QPalette::Active, QPalette::Highlight));
    case tk::SystemColor::HighlightText:
        return fromQColor(palette.color(QPalette::Active, QPalette::HighlightedText));
    case tk::SystemColor::InfoBackground:
        return fromQColor(palette.color(QPalette::ToolTipBase));
    case tk::SystemColor::Window:
        return fromQColor(palette.color(QPalette::Base));
    case tk::SystemColor::WindowText:
        return fromQColor(palette.color(QPalette::Text));
    }
    // Reached only for a value outside the listed cases.
    return tk::colors::kBlack;
}

} // namespace gui
