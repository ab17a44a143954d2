/*
 * Copies ten named strings from the version resource's chosen string table into the caller's
 * variables, returning early when the file yields no resource or no table.
 */
#include "version_info_lesen.h"

#include "version_resource.h"

void VersionInfoLesen(const QByteArray& fileName, QString& CompanyName, QString& FileDescription,
                      QString& InternalName, QString& LegalCopyright, QString& OriginalFilename,
                      QString& ProductName, QString& ProductVersion, QString& FileVersion,
                      QString& LegalTrademarks, QString& Comments) {
    const auto info = version_resource::ReadFromFile(fileName);
    if (!info) return;
    // The pointer refers to a table inside info, so info has to stay alive until the last string
    // is copied.
    const version_resource::StringTable* table = version_resource::ChooseTable(*info);
    if (table == nullptr) return;
    // From here on all ten outputs are overwritten: a key the table lacks gives an empty text, not
    // the caller's old value.
    CompanyName = table->Value(u"CompanyName");
    FileDescription = table->Value(u"FileDescription");
    InternalName = table->Value(u"InternalName");
    LegalCopyright = table->Value(u"LegalCopyright");
    OriginalFilename = table->Value(u"OriginalFilename");
    ProductName = table->Value(u"ProductName");
    ProductVersion = table->Value(u"ProductVersion");
    FileVersion = table->Value(u"FileVersion");
    LegalTrademarks = table->Value(u"LegalTrademarks");
    Comments = table->Value(u"Comments");
}
