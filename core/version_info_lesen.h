#pragma once

// The version strings the information pane shows for a Windows program file.

#include <QByteArray>
#include <QString>

// Ten version strings of a Windows executable image at `fileName` (native
// path bytes). On any failure before a string table is chosen the outputs keep
// what the caller passed in.
void VersionInfoLesen(const QByteArray& fileName, QString& CompanyName, QString& FileDescription,
                      QString& InternalName, QString& LegalCopyright, QString& OriginalFilename,
                      QString& ProductName, QString& ProductVersion, QString& FileVersion,
                      QString& LegalTrademarks, QString& Comments);
