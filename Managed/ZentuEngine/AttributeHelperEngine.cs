using System;
using System.Collections;
using System.Diagnostics;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;

namespace ZentuEngine
{
    internal class AttributeHelperEngine
    {
        static Type[] GetRequiredComponents(Type klass)
        {
            ArrayList types = null;
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                object[] attrs = klass.GetCustomAttributes(typeof(RequireComponent), false);
                foreach (RequireComponent attr in attrs)
                {
                    if (types == null)
                        types = new ArrayList();
                    if (attr.m_Type0 != null) types.Add(attr.m_Type0);
                    if (attr.m_Type1 != null) types.Add(attr.m_Type1);
                    if (attr.m_Type2 != null) types.Add(attr.m_Type2);
                }
                klass = klass.BaseType;
            }
            if (types == null)
                return null;
            return (Type[])types.ToArray(typeof(Type));
        }

        static bool CheckIsEditorScript(Type klass)
        {
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                if (klass.GetCustomAttributes(typeof(ExecuteInEditMode), false).Length != 0)
                    return true;
                klass = klass.BaseType;
            }
            return false;
        }
    }
}
