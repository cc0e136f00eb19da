// A small window for the text insertion and cursor context tests: a one-line field, a
// multi-line field and a password field, driven line by line over stdin/stdout.
//
//   focus <field>         make the window active and give <field> the keyboard focus
//   set <field> <text>    replace the text (escapes \n and \\), caret at the end
//   caret <field> <n>     put the caret at character n
//   get <field>           -> "text <escaped text>"
//   copy                  own the clipboard: "user text" plus a PNG image
//   copytext <text>       own the clipboard with a plain text
//   clipboard             -> "clipboard formats=<a,b,...> text=<escaped> png=<md5 or ->"
//   select <text>         own the PRIMARY selection with a plain text, as selecting text does
//   primary               -> "primary text=<escaped>"
//   quit
// Fields: line, text, password. Every command answers one line; "ready" comes first.
// Run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 so AT-SPI sees the fields.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

QString unescape(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const QChar next = text[++i];
            out += next == 'n' ? QChar('\n') : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString escape(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

QByteArray samplePng()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void reply(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

// Sees the property change that brings the server's time.
class PropertyChangeSeen : public QAbstractNativeEventFilter {
public:
    PropertyChangeSeen(xcb_window_t window, xcb_atom_t atom) : window_(window), atom_(atom) { }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            seen = seen || (change->window == window_ && change->atom == atom_);
        }
        return false; // Qt handles it too, and takes its time
    }
    bool seen = false;

private:
    xcb_window_t window_;
    xcb_atom_t atom_;
};

// A user's copy carries the time of their key press or click, later than every owner change
// the server has seen. This program copies on a command instead, and Qt would stamp the claim
// with the last X event it handled, which may come before another client's claim: the server
// then refuses the copy, which no user's copy meets. Qt's time is brought up to now first: a
// property change on our window comes back with the server's time, and Qt adopts it.
void takeTheServersTime(QApplication& app, QWidget& window)
{
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return;
    static const char name[] = "SAYLOFT_TEXT_TARGET_TIME";
    xcb_intern_atom_reply_t* interned
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (interned == nullptr)
        return;
    const xcb_atom_t atom = interned->atom;
    std::free(interned);
    const auto id = static_cast<xcb_window_t>(window.winId());
    PropertyChangeSeen filter(id, atom);
    app.installNativeEventFilter(&filter);
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, atom, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
    QElapsedTimer waited;
    waited.start();
    while (!filter.seen && waited.elapsed() < 3000) {
        app.processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    app.removeNativeEventFilter(&filter);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Sayloft text target");
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit;
    line->setObjectName("line");
    auto* text = new QTextEdit;
    text->setObjectName("text");
    text->setAcceptRichText(false);
    auto* password = new QLineEdit;
    password->setObjectName("password");
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(line);
    layout->addWidget(text);
    layout->addWidget(password);
    window.resize(400, 300);
    window.move(100, 100);
    window.show();

    auto textOf = [&](const QString& field) -> QString {
        if (field == "line")
            return line->text();
        if (field == "password")
            return password->text();
        return text->toPlainText();
    };
    auto widgetOf = [&](const QString& field) -> QWidget* {
        if (field == "line")
            return line;
        if (field == "password")
            return password;
        return text;
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string raw;
        if (!std::getline(std::cin, raw)) {
            app.quit();
            return;
        }
        const QString command = QString::fromStdString(raw);
        const QString verb = command.section(' ', 0, 0);
        const QString field = command.section(' ', 1, 1);
        const QString rest = command.section(' ', 2);
        if (verb == "focus") {
            window.raise();
            window.activateWindow();
            widgetOf(field)->setFocus(Qt::OtherFocusReason);
            QElapsedTimer waited;
            waited.start();
            while (!(window.isActiveWindow() && widgetOf(field)->hasFocus()) && waited.elapsed() < 3000) {
                app.processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(10);
                window.activateWindow();
                widgetOf(field)->setFocus(Qt::OtherFocusReason);
            }
            reply(QString("focused %1 %2").arg(field).arg(window.isActiveWindow() ? "active" : "inactive"));
        } else if (verb == "set") {
            const QString value = unescape(rest);
            if (field == "text") {
                text->setPlainText(value);
                text->moveCursor(QTextCursor::End);
            } else {
                auto* edit = field == "password" ? password : line;
                edit->setText(value);
                edit->end(false);
            }
            reply("ok");
        } else if (verb == "caret") {
            const int at = rest.toInt();
            if (field == "text") {
                QTextCursor cursor = text->textCursor();
                cursor.setPosition(at);
                text->setTextCursor(cursor);
            } else {
                (field == "password" ? password : line)->setCursorPosition(at);
            }
            reply("ok");
        } else if (verb == "get") {
            reply("text " + escape(textOf(field)));
        } else if (verb == "copy") {
            takeTheServersTime(app, window);
            auto* data = new QMimeData;
            data->setText("user text");
            data->setData("image/png", samplePng());
            QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
            reply("ok");
        } else if (verb == "copytext") {
            takeTheServersTime(app, window);
            QGuiApplication::clipboard()->setText(command.section(' ', 1), QClipboard::Clipboard);
            reply("ok");
        } else if (verb == "clipboard") {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
            QString formats;
            QString plain;
            QString png = "-";
            if (data != nullptr) {
                formats = data->formats().join(',');
                plain = data->text();
                if (data->hasFormat("image/png")) {
                    png = QString::fromLatin1(
                        QCryptographicHash::hash(data->data("image/png"), QCryptographicHash::Md5).toHex());
                }
            }
            reply(QString("clipboard formats=%1 text=%2 png=%3").arg(formats, escape(plain), png));
        } else if (verb == "select") {
            takeTheServersTime(app, window);
            QGuiApplication::clipboard()->setText(command.section(' ', 1), QClipboard::Selection);
            reply("ok");
        } else if (verb == "primary") {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
            reply("primary text=" + escape(data != nullptr ? data->text() : QString()));
        } else if (verb == "pngmd5") {
            reply(QString::fromLatin1(QCryptographicHash::hash(samplePng(), QCryptographicHash::Md5).toHex()));
        } else if (verb == "quit") {
            reply("bye");
            app.quit();
        } else {
            reply("unknown " + verb);
        }
    });

    reply("ready");
    return app.exec();
}
