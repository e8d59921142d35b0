#include "SystemError.h"

#include <QCoreApplication>

#include <cerrno>

QString SystemError::Text(int errnum)
{
    switch (errnum) {
    case ENOSPC:
        return QCoreApplication::translate("SystemError", "磁盘空间不足");
    case EDQUOT:
        return QCoreApplication::translate("SystemError", "超出了磁盘配额");
    case EFBIG:
        return QCoreApplication::translate("SystemError", "文件超过了系统允许的大小");
    case ENOENT:
        return QCoreApplication::translate("SystemError", "文件或文件夹不存在");
    case ENOTDIR:
        return QCoreApplication::translate("SystemError", "路径中有一部分不是文件夹");
    case EISDIR:
        return QCoreApplication::translate("SystemError", "这是一个文件夹");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("SystemError", "没有访问权限");
    case EROFS:
        return QCoreApplication::translate("SystemError", "文件系统是只读的");
    case EIO:
        return QCoreApplication::translate("SystemError", "输入/输出错误");
    case ENAMETOOLONG:
        return QCoreApplication::translate("SystemError", "文件名太长");
    case EMFILE:
    case ENFILE:
        return QCoreApplication::translate("SystemError", "打开的文件太多");
    case ENOMEM:
        return QCoreApplication::translate("SystemError", "内存不足");
    default:
        return QCoreApplication::translate("SystemError", "系统错误 %1").arg(errnum);
    }
}

QString SystemError::Sentence(int errnum)
{
    return QCoreApplication::translate("SystemError", "%1。").arg(Text(errnum));
}
