#!/usr/bin/python3
# Makes members.xls, the Excel 97-2003 workbook tst_sheets reads through FreeXL. Run once by hand
# (Debian: apt-get install python3-xlwt); the .xls is kept beside this script, so building and testing
# need neither. What tst_sheets expects is written next to each value.
import datetime
import os

import xlwt

book = xlwt.Workbook(encoding="utf-8")
date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
when = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm")

members = book.add_sheet("会员")
for column, title in enumerate(["编号", "姓名", "电话", "入会日期", "押金", "备注"]):
    members.write(0, column, title)
members.write(1, 0, "HY00146")
members.write(1, 1, "张三丰")
members.write(1, 2, 16645948959)  # a phone number stored as a number: 16645948959
members.write(1, 3, datetime.date(2023, 3, 7), date)  # 2023-03-07
members.write(1, 4, 12.5)
members.write(1, 5, "老会员")
members.write(2, 0, "HY00147")
members.write(2, 1, "李四")
members.write(2, 2, 13800138000)
members.write(2, 3, datetime.datetime(2024, 2, 29, 14, 30), when)  # 2024-02-29 14:30
members.write(2, 4, 50)
# row 2 leaves 备注 empty; row 3 is empty; row 4 has only a name
members.write(4, 1, "王五")

books = book.add_sheet("图书")
books.write(0, 0, "书名")
books.write(1, 0, "天龙八部")

book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "members.xls"))
