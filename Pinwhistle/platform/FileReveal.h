#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

// Shows a file selected in the desktop's file manager.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    virtual void reveal(const QString& filePath) = 0;
};

// Asks the file manager over D-Bus (org.freedesktop.FileManager1.ShowItems); when no file
// manager answers, opens the file's folder with the desktop's default handler instead.
class FileManagerRevealer final : public FileRevealer {
public:
    FileManagerRevealer();
    explicit FileManagerRevealer(QDBusConnection bus);

    void reveal(const QString& filePath) override;

    // What is run when the file manager does not answer; by default "xdg-open <folder>".
    std::function<void(const QString& folderPath)> openFolder;

private:
    QDBusConnection m_bus;
};
