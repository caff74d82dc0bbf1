// The floor the app's start with fifty open notes is measured against: a bare Qt program
// that maps fifty frameless windows, each a plain text view of about 1 KB, where the notes
// sit. It runs until it is terminated.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QRect>

#include <memory>
#include <vector>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QString text = QStringLiteral("x");
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
    }
    std::vector<std::unique_ptr<QPlainTextEdit>> windows;
    for (int i = 0; i < 50; ++i) {
        auto window = std::make_unique<QPlainTextEdit>(text);
        window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        window->setGeometry(QRect(20 + (i % 10) * 130, 40 + (i / 10) * 160, 280, 200));
        window->show();
        windows.push_back(std::move(window));
    }
    return app.exec();
}
