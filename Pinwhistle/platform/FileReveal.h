#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

// Shows a file selected in the desktop's file manager, or a folder's contents.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    virtual void reveal(const QString& filePath) = 0;
    virtual void showFolder(const QString& folderPath) = 0;
};

// Asks the file manager over D-Bus (org.freedesktop.FileManager1.ShowItems, ShowFolders); when
// no file manager answers, opens the folder with the desktop's default handler instead. A
// folder is only ever opened that way once it is known to be a folder: the default handler
// would run a program.
class FileManagerRevealer final : public FileRevealer {
public:
    FileManagerRevealer();
    explicit FileManagerRevealer(QDBusConnection bus);

    void reveal(const QString& filePath) override;
    // Nothing for a path that is not a folder.
    void showFolder(const QString& folderPath) override;

    // What is run when the file manager does not answer; by default "xdg-open <folder>".
    std::function<void(const QString& folderPath)> openFolder;

private:
    void ask(const QString& method, const QString& path, const QString& fallbackFolder);

    QDBusConnection m_bus;
};
