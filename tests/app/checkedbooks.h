#pragma once

// A folder of books as the user has it when books come from elsewhere: the
// company list names one company, "Alfa", whose books are over the size
// checked under a progress window as they open, with rows enough that the
// check takes many steps, and never left whole by the program, so that
// they are checked as they open from "Vali ettevõte".

#include "data/globals.h"
#include "support/tempcompany.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline const QString kCheckedBooks = QStringLiteral("Lodrek0001.db");

// Copies company's books, grown so, into folder as kCheckedBooks beside a
// company list that names them, and makes folder the program's folder.
inline void putCheckedBooks(TempCompany &company, const QTemporaryDir &folder)
{
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(company.exec(QStringLiteral("create table KASV (ID integer primary key, V text)")));
    ASSERT_TRUE(company.exec(QStringLiteral("create index KASV_V on KASV (V)")));
    ASSERT_TRUE(company.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 40000) "
                                            "insert into KASV (V) select hex(randomblob(20)) from n")));
    ASSERT_TRUE(QFile::copy(company.path(), folder.filePath(kCheckedBooks)));
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const QByteArray companyList =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<FileList>\r\n"
        "\t<DbFile>\r\n\t\t<Id>0001</Id>\r\n\t\t<Name>Alfa</Name>\r\n\t\t<File>Lodrek0001.db</File>\r\n"
        "\t</DbFile>\r\n</FileList>\r\n";
    QFile list(QStringLiteral("Lodrek_dblist.xml"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    ASSERT_EQ(list.write(companyList), companyList.size());
    list.close();
    ASSERT_GT(QFileInfo(kCheckedBooks).size(), 2 * 1024 * 1024);
}

// The departments the keys typed into the open books ("T01|Nimi T 01 ..."),
// in the order of their codes.
inline QString typedDepartments()
{
    QStringList out;
    QSqlQuery q(companyDb());
    EXPECT_TRUE(q.exec(QStringLiteral("select DEPARTMENTID, NAME from DEPARTMENT where DEPARTMENTID like 'T%' "
                                      "order by DEPARTMENTID")));
    while (q.next())
        out << q.value(0).toString() + u'|' + q.value(1).toString();
    return out.join(u' ');
}
