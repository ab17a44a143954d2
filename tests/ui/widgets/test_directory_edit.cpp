// The directory field's chooser: the settings file is read and written
// relative to the working directory, so the chooser leaves it where it was.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "platform/working_directory.h"
#include "widgets/directory_edit.h"

namespace {

// The working directory's name is not UTF-8, and the folder beside it is
// named as that name reads as text: going back by the text would land there.
TEST(DirectoryEdit, ChooserLeavesTheWorkingDirectoryByItsBytes) {
    const QTemporaryDir temporary;
    const QByteArray base = QFile::encodeName(temporary.path());
    const QByteArray working = base + "/w\xE9";
    ASSERT_EQ(::mkdir(working.constData(), 0700), 0);
    ASSERT_EQ(::mkdir((base + "/w\xEF\xBF\xBD").constData(), 0700), 0);
    const QByteArray before = WorkingDirectoryBytes();
    ASSERT_EQ(::chdir(working.constData()), 0);

    TDirectoryEdit edit;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    cancel.start(10);
    edit.Button()->click();

    const QByteArray after = WorkingDirectoryBytes();
    EXPECT_EQ(::chdir(before.constData()), 0);
    EXPECT_EQ(after, working);
}

}  // namespace
