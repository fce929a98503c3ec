#!/usr/bin/env python3
"""Generates the C++ protocol records and enumerations from schema/records/*.json.

Writes, under --out:
  protocol/record_enums.h          every enumeration with its name table
  protocol/records_fwd.h           declarations of every record (include this in headers)
  protocol/definitions/<file>.h    the records of one schema file
  protocol/definitions/<file>.cpp  their fromJson, toJson, copyWith and registry entries
  protocol/records.h               every definitions header (for tests and tools)
  protocol/record_registry.cpp     the registry's tables

Files are rewritten only when their text changes, so that a schema edit recompiles only what it
touches. `--list-outputs` prints the output paths for the build system and writes nothing.
"""

import argparse
import glob
import json
import os
import re
import sys

from codegen_util import write_if_changed

PRIMITIVES = {
    "String": "std::string",
    "int": "std::int64_t",
    "double": "double",
    "bool": "bool",
    "UUID": "UuidValue",
    "DateTime": "DateTime",
    "Bytes": "QByteArray",
    "Duration": "std::chrono::milliseconds",
}

# Types that belong to a sign-in module; the registry asks the modules to decode them.
MODULE_TYPES = {"SignInUser"}

# Departures from the record pattern that a record may list under "hand" (see README.md).
# True: the generator writes code for it; False: documentation only, the schema data says it all.
HAND = {
    "serverException": True,
    "textForm": True,
    "flatForm": False,
    "signInUserField": False,
}

RECORD_KEYS = {"name", "fields", "copyWith", "doc", "hand"}
FIELD_KEYS = {"name", "type", "presence", "default", "doc", "copyWithKind"}
PRESENCES = {"required", "defaulted", "optional"}

CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export extern
false float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr
operator or or_eq private protected public register reinterpret_cast requires return short signed
sizeof static static_assert static_cast struct switch template this thread_local throw true try
typedef typeid typename union unsigned using virtual void volatile wchar_t while xor xor_eq
assert errno major minor stdin stdout stderr NULL EOF TRUE FALSE DOMAIN linux unix signals slots
emit foreach fromJson toJson copyWith toString kClassName kListRequests Changes
""".split())


class SchemaError(Exception):
    pass


def ident(name):
    """A C++ identifier for a schema name (keywords and macro names get a trailing underscore)."""
    return name + "_" if name in CPP_KEYWORDS else name


def cstr(text):
    out = ['"']
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ch == "\n":
            out.append("\\n")
        elif ord(ch) < 0x20:
            out.append("\\x%02x" % ord(ch))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


class Type:
    """One field type: kind is prim, enum, record, module, list or map."""

    def __init__(self, text, schema):
        self.text = text
        m = re.fullmatch(r"List<(.+)>", text)
        if m:
            self.kind = "list"
            self.elem = Type(m.group(1), schema)
            if self.elem.kind not in ("prim", "enum", "record") or (
                    self.elem.kind == "prim" and self.elem.text not in ("String", "UUID", "int")):
                raise SchemaError("unsupported list element type %s" % m.group(1))
        elif text == "Map<String,String>":
            self.kind = "map"
        elif text in PRIMITIVES:
            self.kind = "prim"
        elif text in schema.enums:
            self.kind = "enum"
        elif text in schema.records:
            self.kind = "record"
        elif text in MODULE_TYPES:
            self.kind = "module"
        else:
            raise SchemaError("unknown type %s" % text)

    def cpp(self):
        if self.kind == "prim":
            return PRIMITIVES[self.text]
        if self.kind == "enum":
            return self.text
        if self.kind == "record":
            return "Box<%s>" % self.text
        if self.kind == "module":
            return "ModuleRecord"
        if self.kind == "map":
            return "StringMap"
        e = self.elem
        if e.kind == "record":
            return "RecordList<%s>" % e.text
        return "std::vector<%s>" % e.cpp()

    def decode(self, x):
        if self.kind == "prim":
            return {
                "String": "readString(%s)", "int": "readInt(%s)", "double": "readDouble(%s)",
                "bool": "readBool(%s)", "UUID": "readUuid(%s)", "DateTime": "readDateTime(%s)",
                "Bytes": "readBytes(%s)", "Duration": "std::chrono::milliseconds(readDurationMs(%s))",
            }[self.text] % x
        if self.kind == "enum":
            return "codec::readEnumField<%s>(%s)" % (self.text, x)
        if self.kind == "record":
            return "Box<%s>::decode(%s)" % (self.text, x)
        if self.kind == "module":
            return "codec::decodeModuleRecord(%s, %s)" % (x, cstr(self.text))
        if self.kind == "map":
            return "codec::decodeStringMap(%s)" % x
        e = self.elem
        if e.kind == "record":
            return "RecordList<%s>::decode(%s)" % (e.text, x)
        if e.kind == "enum":
            return "codec::decodeEnumListField<%s>(%s)" % (e.text, x)
        return {"String": "codec::decodeStringList(%s)", "UUID": "codec::decodeUuidList(%s)",
                "int": "codec::decodeIntList(%s)"}[e.text] % x

    def put(self, key, v):
        """The statement that writes value expression `v` under `key` into genObj."""
        k = cstr(key)
        if self.kind == "prim":
            fn = {"String": "putString", "int": "putInt", "double": "putDouble", "bool": "putBool",
                  "UUID": "putUuid", "DateTime": "putDateTime", "Bytes": "putBytes"}.get(self.text)
            if fn:
                return "codec::%s(*genObj, %s, %s);" % (fn, k, v)
            return "codec::putInt(*genObj, %s, static_cast<std::int64_t>((%s).count()));" % (k, v)
        if self.kind == "enum":
            return "codec::putEnum(*genObj, %s, %s);" % (k, v)
        if self.kind == "record":
            # A required nested record that was never set writes null rather than crash.
            return "codec::putJson(*genObj, %s, %s ? %s->toJson() : Json());" % (k, v, v)
        if self.kind == "module":
            return "codec::putJson(*genObj, %s, Json((%s).json));" % (k, v)
        if self.kind == "map":
            return "codec::putJson(*genObj, %s, codec::encodeStringMap(%s));" % (k, v)
        e = self.elem
        if e.kind == "record":
            return "codec::putJson(*genObj, %s, (%s).toJson());" % (k, v)
        if e.kind == "enum":
            return "codec::putJson(*genObj, %s, codec::encodeEnumList(%s));" % (k, v)
        if e.text == "UUID":
            return "codec::putJson(*genObj, %s, codec::encodeUuidList(%s));" % (k, v)
        if e.text == "String":
            return "codec::putStrings(*genObj, %s, %s);" % (k, v)
        return "codec::putInts(*genObj, %s, %s);" % (k, v)

    def records_used(self):
        if self.kind == "record":
            return {self.text}
        if self.kind == "list":
            return self.elem.records_used()
        return set()


class Field:
    def __init__(self, data, record, schema):
        unknown = set(data) - FIELD_KEYS
        where = "%s.%s" % (record, data.get("name"))
        if unknown:
            raise SchemaError("%s: unknown keys %s" % (where, sorted(unknown)))
        for key in ("name", "type", "presence"):
            if key not in data:
                raise SchemaError("%s: missing %s" % (where, key))
        self.name = data["name"]
        self.id = ident(self.name)
        self.presence = data["presence"]
        if self.presence not in PRESENCES:
            raise SchemaError("%s: unknown presence %s" % (where, self.presence))
        self.type = Type(data["type"], schema)
        self.has_default = "default" in data
        if self.has_default != (self.presence == "defaulted"):
            raise SchemaError("%s: a default goes with presence defaulted, and only there" % where)
        self.default = data.get("default")
        self.nullable = self.presence == "optional"
        kind = data.get("copyWithKind")
        if kind not in (None, "plain", "marker"):
            raise SchemaError("%s: copyWithKind must be plain or marker" % where)
        self.marker = (kind == "marker") if kind else self.nullable
        if self.has_default:
            self.default_expr = self._default_expr(where)

    def _default_expr(self, where):
        d, t = self.default, self.type
        if d == "@random":
            if t.text != "UUID":
                raise SchemaError("%s: @random needs a UUID" % where)
            return "UuidValue::random()"
        if d == "@now":
            if t.text != "DateTime":
                raise SchemaError("%s: @now needs a DateTime" % where)
            return "DateTime::now()"
        bad = SchemaError("%s: default %r does not fit %s" % (where, d, t.text))
        if t.kind == "list":
            if d != []:
                raise bad
            return "%s{}" % t.cpp()
        if t.kind == "map":
            if d != {}:
                raise bad
            return "StringMap{}"
        if t.kind == "enum":
            if d not in t_enum_values(t):
                raise bad
            return "%s::%s" % (t.text, ident(d))
        if t.kind != "prim":
            raise bad
        if t.text == "String" and isinstance(d, str):
            return "std::string(%s)" % cstr(d)
        if t.text == "bool" and isinstance(d, bool):
            return "true" if d else "false"
        if t.text == "int" and isinstance(d, int) and not isinstance(d, bool):
            return "std::int64_t{%d}" % d
        if t.text == "double" and isinstance(d, (int, float)) and not isinstance(d, bool):
            return repr(float(d))
        if t.text == "UUID" and isinstance(d, str):
            return "UuidValue::parse(%s)" % cstr(d)
        if t.text == "DateTime" and isinstance(d, str):
            return "DateTime::parse(%s)" % cstr(d)
        raise bad

    def cpp(self):
        base = self.type.cpp()
        if self.nullable and self.type.kind != "record":
            return "std::optional<%s>" % base
        return base

    def member_init(self):
        if self.has_default:
            return " = " + self.default_expr
        if not self.nullable and (self.type.kind == "enum" or self.type.text in ("int", "double", "bool")):
            return "{}"
        return ""

    def change_type(self):
        base = self.type.cpp()
        return ("Given<%s>" if self.marker else "std::optional<%s>") % base


_ENUMS = {}


def t_enum_values(t):
    return _ENUMS[t.text]


class Record:
    def __init__(self, data, stem, schema):
        unknown = set(data) - RECORD_KEYS
        if unknown:
            raise SchemaError("%s: unknown keys %s" % (data.get("name"), sorted(unknown)))
        self.name = data["name"]
        self.stem = stem
        self.data = data
        self.copy_with = data.get("copyWith", True)
        self.hand = data.get("hand", [])
        self.doc = data.get("doc")

    def resolve(self, schema):
        names = set()
        self.fields = []
        for f in self.data["fields"]:
            field = Field(f, self.name, schema)
            if field.name in names:
                raise SchemaError("%s: field %s twice" % (self.name, field.name))
            names.add(field.name)
            self.fields.append(field)
        for h in self.hand:
            if h not in HAND:
                print("generate_records: warning: %s: unknown hand-written departure %r (see "
                      "generator/README.md)" % (self.name, h), file=sys.stderr)
        self.is_exception = "serverException" in self.hand
        self.text_form = "textForm" in self.hand
        if self.is_exception and self.copy_with:
            raise SchemaError("%s: a server exception has no copyWith" % self.name)

    def records_used(self):
        used = set()
        for f in self.fields:
            used |= f.type.records_used()
        return used


class Schema:
    def __init__(self, files, list_requests):
        self.groups = []  # (stem, enums, records)
        self.enums = {}
        self.records = {}
        for path in files:
            stem = os.path.splitext(os.path.basename(path))[0]
            if not re.fullmatch(r"[a-z][a-z0-9_]*", stem):
                raise SchemaError("%s: file names are snake case" % path)
            try:
                with open(path, encoding="utf-8") as fh:
                    data = json.load(fh)
            except ValueError as e:
                raise SchemaError("%s: %s" % (path, e))
            unknown = set(data) - {"enums", "records", "doc"}
            if unknown:
                raise SchemaError("%s: unknown keys %s" % (path, sorted(unknown)))
            enums, records = [], []
            for e in data.get("enums", []):
                self._claim(e["name"], path)
                if len(set(e["values"])) != len(e["values"]) or not e["values"]:
                    raise SchemaError("%s: enumeration values must be distinct and present" % e["name"])
                self.enums[e["name"]] = e["values"]
                enums.append(e)
            for r in data.get("records", []):
                self._claim(r["name"], path)
                rec = Record(r, stem, self)
                self.records[r["name"]] = rec
                records.append(rec)
            self.groups.append((stem, enums, records))
        _ENUMS.update(self.enums)
        for rec in self.records.values():
            rec.resolve(self)
        self.list_requests = {}
        for n in list_requests.get("requiredAndNullable", []):
            self.list_requests[n] = 2
        for n in list_requests.get("requiredOnly", []):
            self.list_requests[n] = 1

    def _claim(self, name, path):
        if not re.fullmatch(r"[A-Z][A-Za-z0-9]*", name):
            raise SchemaError("%s: bad class name %r" % (path, name))
        if name in self.enums or name in self.records:
            raise SchemaError("%s: %s is defined twice" % (path, name))


# ---- writers -------------------------------------------------------------------------------------

HEADER = "// Generated from tessarine_client/schema by generator/generate_records.py. Do not edit.\n"


def write_enums(schema):
    out = [HEADER, "#pragma once\n", '#include "protocol/enum_codec.h"\n',
           "namespace tessarine_client {\n"]
    for stem, enums, _ in schema.groups:
        for e in enums:
            out.append("enum class %s : int { %s };" % (e["name"], ", ".join(ident(v) for v in e["values"])))
    out.append("\n}  // namespace tessarine_client\n")
    for stem, enums, _ in schema.groups:
        for e in enums:
            out.append("template <>\nstruct tessarine_client::EnumTraits<tessarine_client::%s> {" % e["name"])
            out.append("    static constexpr EnumNames<tessarine_client::%s, %d> info{%s, {%s}};" % (
                e["name"], len(e["values"]), cstr(e["name"]), ", ".join(cstr(v) for v in e["values"])))
            out.append("};\n")
    return "\n".join(out)


def write_fwd(schema):
    out = [HEADER, "#pragma once\n", '#include "protocol/record_enums.h"',
           '#include "protocol/record_support.h"\n', "#include <QByteArray>\n",
           "#include <chrono>\n#include <cstdint>\n#include <optional>\n#include <string>\n#include <vector>\n",
           "namespace tessarine_client {\n"]
    for stem, _, records in schema.groups:
        for r in records:
            out.append("struct %s;" % r.name)
    out.append("\nnamespace detail {\n")
    for stem, _, records in schema.groups:
        for r in records:
            out.append("template <>\nconst ValueOps* valueOps<%s>();" % r.name)
    out.append("\n}  // namespace detail\n}  // namespace tessarine_client\n")
    return "\n".join(out)


def slot_function(rec):
    by_size = {}
    for i, f in enumerate(rec.fields):
        by_size.setdefault(len(f.name.encode("utf-8")), []).append((f.name, i))
    out = ["int slotOf%s(std::string_view k) {" % rec.name, "    switch (k.size()) {"]
    for size in sorted(by_size):
        tests = " ".join('if (k == %s) return %d;' % (cstr(n), i) for n, i in by_size[size])
        out.append("    case %d: %s break;" % (size, tests))
    out.append("    default: break;\n    }\n    return -1;\n}\n")
    return "\n".join(out)


def record_decl(rec, schema):
    out = []
    if rec.doc:
        out.append("// %s" % rec.doc)
    if rec.is_exception:
        out.append("struct %s : public ServerException {" % rec.name)
    else:
        out.append("struct %s {" % rec.name)
    out.append("    static constexpr std::string_view kClassName = %s;" % cstr(rec.name))
    out.append("    static constexpr int kListRequests = %d;\n" % schema.list_requests.get(rec.name, 0))
    for f in rec.fields:
        out.append("    %s %s%s;" % (f.cpp(), f.id, f.member_init()))
    out.append("")
    if rec.is_exception:
        params = ", ".join("%s %s" % (f.cpp(), f.id) for f in rec.fields)
        out.append("    %s() = default;" % rec.name)
        out.append("    %s%s(%s);" % ("explicit " if len(rec.fields) == 1 else "", rec.name, params))
    out.append("    static %s fromJson(const Json& json);" % rec.name)
    out.append("    Json toJson() const%s;" % (" override" if rec.is_exception else ""))
    if rec.text_form:
        out.append("    std::string toString() const%s;" % (" override" if rec.is_exception else ""))
    if rec.copy_with:
        out.append("\n    // Arguments of copyWith: a plain one keeps the old value when not given; a Given one")
        out.append("    // keeps it when not given, clears the field when given `null`.")
        out.append("    struct Changes {")
        for f in rec.fields:
            out.append("        %s %s;" % (f.change_type(), f.id))
        out.append("    };")
        out.append("    // Without arguments: a deep copy.")
        out.append("    %s copyWith() const { return *this; }" % rec.name)
        out.append("    %s copyWith(const Changes& changes) const;" % rec.name)
    out.append("};\n")
    return "\n".join(out)


def write_group_header(stem, enums, records, schema):
    out = [HEADER, "#pragma once\n", '#include "protocol/records_fwd.h"']
    if any(r.is_exception for r in records):
        out.append('#include "protocol/server_exception.h"')
    out.append("\nnamespace tessarine_client {\n")
    for r in records:
        out.append(record_decl(r, schema))
    out.append("}  // namespace tessarine_client\n")
    return "\n".join(out)


def record_defs(rec):
    n = rec.name
    out = []
    # fromJson
    out.append("%s %s::fromJson(const Json& genJson) {" % (n, n))
    out.append("    codec::requireObject(genJson, kClassName);")
    out.append("    const Json* genSlots[%d] = {};" % len(rec.fields))
    out.append("    for (const auto& [key, value] : genJson.get_ref<const Json::object_t&>()) {")
    out.append("        if (value.is_null()) continue;")
    out.append("        if (const int i = slotOf%s(key); i >= 0) genSlots[i] = &value;" % n)
    out.append("    }")
    for i, f in enumerate(rec.fields):
        if f.presence == "required":
            out.append("    %s genF%d = %s;" % (f.cpp(), i, f.type.decode("genSlots[%d] ? *genSlots[%d] : codec::nullJson()" % (i, i))))
        elif f.presence == "defaulted":
            out.append("    %s genF%d = genSlots[%d] ? %s : %s;" % (f.cpp(), i, i, f.type.decode("*genSlots[%d]" % i), f.default_expr))
        else:
            out.append("    %s genF%d;" % (f.cpp(), i))
            out.append("    if (genSlots[%d]) genF%d = %s;" % (i, i, f.type.decode("*genSlots[%d]" % i)))
    if rec.is_exception:
        out.append("    return %s(%s);" % (n, ", ".join("std::move(genF%d)" % i for i in range(len(rec.fields)))))
    else:
        out.append("    return %s{%s};" % (n, ", ".join(".%s = std::move(genF%d)" % (f.id, i) for i, f in enumerate(rec.fields))))
    out.append("}\n")
    # toJson
    out.append("Json %s::toJson() const {" % n)
    out.append("    Json::object_t* genObj = nullptr;")
    out.append("    Json genOut = codec::startObject(kClassName, %d, genObj);" % len(rec.fields))
    for f in rec.fields:
        if f.nullable:
            val = f.id if f.type.kind == "record" else "(*%s)" % f.id
            out.append("    if (%s) %s" % (f.id, f.type.put(f.name, val)))
        else:
            out.append("    %s" % f.type.put(f.name, f.id))
    out.append("    return genOut;\n}\n")
    # constructor of exceptions
    if rec.is_exception:
        params = ", ".join("%s %s_" % (f.cpp(), f.id) for f in rec.fields)
        inits = ", ".join("%s(std::move(%s_))" % (f.id, f.id) for f in rec.fields)
        out.append("%s::%s(%s) : %s {}\n" % (n, n, params, inits))
    if rec.text_form:
        out.append("std::string %s::toString() const {" % n)
        if rec.is_exception:
            parts = []
            for f in rec.fields:
                val = "codec::textOf(%s)" % (f.id if f.type.text == "String" and not f.nullable
                                             else "toJson().value(%s, Json())" % cstr(f.name))
                parts.append("{%s, %s}" % (cstr(f.name), val))
            out.append("    return codec::textForm(kClassName, {%s});" % ", ".join(parts))
        else:
            out.append("    return dumpJson(toJson());")
        out.append("}\n")
    if rec.copy_with:
        out.append("%s %s::copyWith(const Changes& genC) const {" % (n, n))
        items = []
        for f in rec.fields:
            if f.marker:
                if f.type.kind == "record":
                    given = "(genC.%s.value() ? *genC.%s.value() : Box<%s>())" % (f.id, f.id, f.type.text)
                elif f.nullable:
                    given = "genC.%s.value()" % f.id
                else:  # a marker on a non-null field: null keeps the old value
                    given = "(genC.%s.value() ? *genC.%s.value() : %s)" % (f.id, f.id, f.id)
                items.append("        .%s = genC.%s.isGiven() ? %s : %s" % (f.id, f.id, given, f.id))
            else:
                if f.nullable and f.type.kind != "record":
                    items.append("        .%s = genC.%s ? std::optional(*genC.%s) : %s" % (f.id, f.id, f.id, f.id))
                else:
                    items.append("        .%s = genC.%s ? *genC.%s : %s" % (f.id, f.id, f.id, f.id))
        out.append("    return %s{\n%s};" % (n, ",\n".join(items)))
        out.append("}\n")
    return "\n".join(out)


def write_group_source(stem, enums, records, schema):
    used = set()
    for r in records:
        used |= r.records_used()
    stems = sorted({schema.records[u].stem for u in used} - {stem})
    out = [HEADER, '#include "protocol/definitions/%s.h"\n' % stem]
    for s in stems:
        out.append('#include "protocol/definitions/%s.h"' % s)
    out.append('#include "protocol/class_entry.h"\n')
    out.append("#include <string_view>\n")
    out.append("namespace tessarine_client {\n")
    out.append("namespace {\n")
    for r in records:
        out.append(slot_function(r))
    out.append("}  // namespace\n")
    for r in records:
        out.append(record_defs(r))
    # how holders copy, destroy, decode and write these records
    out.append("namespace detail {\n")
    for r in records:
        rn = r.name
        out.append("template <>\nconst ValueOps* valueOps<%s>() {" % rn)
        out.append("    static constexpr ValueOps ops{")
        out.append("        [](const void* p) -> void* { return new %s(*static_cast<const %s*>(p)); }," % (rn, rn))
        out.append("        [](void* p) noexcept { delete static_cast<%s*>(p); }," % rn)
        out.append("        [](void* p) -> void* { return new %s(std::move(*static_cast<%s*>(p))); }," % (rn, rn))
        out.append("        [](const Json& v) -> void* { return new %s(codec::decodeRecord<%s>(v)); }," % (rn, rn))
        out.append("        [](const void* p) -> Json { return static_cast<const %s*>(p)->toJson(); }," % rn)
        out.append("        %s};" % cstr(rn))
        out.append("    return &ops;\n}\n")
    # registry entries
    out.append("namespace {\n")
    for e in enums:
        en = e["name"]
        out.append("std::any decode%s(const Json& v) { return codec::readEnumField<%s>(v); }" % (en, en))
        out.append("std::any decodeList%s(const Json& v) { return codec::decodeEnumListField<%s>(v); }" % (en, en))
        out.append("Json encode%s(const std::any& v) { return Json(std::string(enumToJson(std::any_cast<%s>(v)))); }\n" % (en, en))
    for r in records:
        rn = r.name
        out.append("std::any decode%s(const Json& v) { return %s::fromJson(v); }" % (rn, rn))
        out.append("std::any decodeList%s(const Json& v) { return RecordList<%s>::decode(v); }" % (rn, rn))
        out.append("Json encode%s(const std::any& v) { return std::any_cast<const %s&>(v).toJson(); }\n" % (rn, rn))
    out.append("}  // namespace\n")
    entries = []
    for e in enums:
        en = e["name"]
        entries.append("    {%s, &typeid(%s), true, %d, &decode%s, &decodeList%s, &encode%s}" % (
            cstr(en), en, schema.list_requests.get(en, 0), en, en, en))
    for r in records:
        rn = r.name
        entries.append("    {%s, &typeid(%s), false, %d, &decode%s, &decodeList%s, &encode%s}" % (
            cstr(rn), rn, schema.list_requests.get(rn, 0), rn, rn, rn))
    out.append("extern const ClassEntry k%sClasses[];" % camel(stem))
    out.append("const ClassEntry k%sClasses[] = {\n%s};" % (camel(stem), ",\n".join(entries)))
    out.append("extern const std::size_t k%sClassCount;" % camel(stem))
    out.append("const std::size_t k%sClassCount = %d;\n" % (camel(stem), len(entries)))
    out.append("}  // namespace detail\n}  // namespace tessarine_client\n")
    return "\n".join(out)


def camel(stem):
    return "".join(p.capitalize() for p in stem.split("_"))


def write_registry(schema):
    out = [HEADER, '#include "protocol/class_entry.h"\n', "namespace tessarine_client::detail {\n"]
    groups = [g for g in schema.groups if g[1] or g[2]]
    for stem, _, _ in groups:
        out.append("extern const ClassEntry k%sClasses[];" % camel(stem))
        out.append("extern const std::size_t k%sClassCount;" % camel(stem))
    out.append("\nconst ClassTable* classTables(std::size_t& count) {")
    out.append("    static const ClassTable tables[] = {")
    for stem, _, _ in groups:
        out.append("        {k%sClasses, k%sClassCount}," % (camel(stem), camel(stem)))
    if not groups:
        out.append("        {nullptr, 0},")
    out.append("    };")
    out.append("    count = %d;" % len(groups))
    out.append("    return tables;\n}\n")
    out.append("}  // namespace tessarine_client::detail\n")
    return "\n".join(out)


def write_umbrella(schema):
    out = [HEADER, "#pragma once\n"]
    for stem, _, records in schema.groups:
        out.append('#include "protocol/definitions/%s.h"' % stem)
    out.append("")
    return "\n".join(out)


def outputs(out_dir, stems):
    files = [os.path.join(out_dir, "protocol", n) for n in
             ("record_enums.h", "records_fwd.h", "records.h", "record_registry.cpp")]
    for s in stems:
        files.append(os.path.join(out_dir, "protocol", "definitions", s + ".h"))
        files.append(os.path.join(out_dir, "protocol", "definitions", s + ".cpp"))
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--schema", required=True, help="the folder of record schema files")
    ap.add_argument("--list-requests", required=True, help="the list-request table")
    ap.add_argument("--out", required=True)
    ap.add_argument("--list-outputs", action="store_true")
    args = ap.parse_args()

    files = sorted(glob.glob(os.path.join(args.schema, "*.json")))
    stems = [os.path.splitext(os.path.basename(f))[0] for f in files]
    if args.list_outputs:
        print(";".join(outputs(args.out, stems)))
        return 0
    try:
        with open(args.list_requests, encoding="utf-8") as fh:
            lists = json.load(fh).get("listRequests", {})
        schema = Schema(files, lists)
    except SchemaError as e:
        print("generate_records: error: %s" % e, file=sys.stderr)
        return 1
    for name in schema.list_requests:
        if name not in schema.records:
            print("generate_records: warning: list request for unknown record %s" % name, file=sys.stderr)

    base = os.path.join(args.out, "protocol")
    write_if_changed(os.path.join(base, "record_enums.h"), write_enums(schema))
    write_if_changed(os.path.join(base, "records_fwd.h"), write_fwd(schema))
    write_if_changed(os.path.join(base, "records.h"), write_umbrella(schema))
    write_if_changed(os.path.join(base, "record_registry.cpp"), write_registry(schema))
    for stem, enums, records in schema.groups:
        write_if_changed(os.path.join(base, "definitions", stem + ".h"),
                         write_group_header(stem, enums, records, schema))
        write_if_changed(os.path.join(base, "definitions", stem + ".cpp"),
                         write_group_source(stem, enums, records, schema))
    return 0


if __name__ == "__main__":
    sys.exit(main())
