// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/FileDialogFormats.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

/// The file model as it is, but for the size and date columns.
class DefaultLocaleColumns final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Replaces only the display text of columns 1 (size) and 3 (date). Other roles and columns,
    // and a source that is not a QFileSystemModel, pass through unchanged.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        // The index belongs to this proxy; the file model accepts only its own, so it is mapped
        // first.
        const QModelIndex source = mapToSource(index);
        if (index.column() == 1)
            return files->isDir(source) ? QString()
                                        : QLocale().formattedDataSize(files->size(source));
        return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
};

class FileDialogWatcher final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A widget is polished before it is first shown, so the proxy is in place by the time the
        // file list appears.
        if (event->type() != QEvent::Polish)
            return false;
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        // A dialog that already has a proxy keeps it, which also makes a repeated polish harmless.
        if (!dialog || dialog->proxyModel())
            return false;
        auto *columns = new DefaultLocaleColumns(dialog);
        dialog->setProxyModel(columns);
        if (dialog->proxyModel() != columns)
            delete columns; // a desktop's own dialog: not drawn by Qt
        return false;
    }
};

} // namespace

void formatFileDialogsInDefaultLocale(QApplication &app)
{
    // Installed on the application, the filter sees dialogs created anywhere later; the
    // application owns it.
    app.installEventFilter(new FileDialogWatcher(&app));
}
