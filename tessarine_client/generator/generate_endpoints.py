#!/usr/bin/env python3
"""Generates the client's endpoint proxies from the endpoint schema (see README.md).

Stream methods ("stream": true) return a MethodStream of the pushed record and take the caller's
outgoing streams (Stream<T> parameters) as OutgoingStream<T>.

Output, under <out>/protocol/:
  endpoints/endpoint_<name>.h    one light header per endpoint: the proxy class
  endpoints/endpoint_<name>.cpp  its methods (only for endpoints that have unary methods)
  client_endpoints.h/.cpp        ClientEndpoints: one member per endpoint, in the registry's order
  module_endpoints.h/.cpp        CoreModuleEndpoints: the core sign-in module's own proxies
"""

import argparse
import json
import os
import re
import sys

from codegen_util import write_if_changed

CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export extern
false float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr
operator or or_eq private protected public register reinterpret_cast requires return short signed
sizeof static static_assert static_cast struct switch template this thread_local throw true try
typedef typeid typename union unsigned using virtual void volatile wchar_t while xor xor_eq
assert errno major minor stdin stdout stderr NULL EOF TRUE FALSE DOMAIN linux unix signals slots
emit foreach name methods caller client args
""".split())

ENDPOINT_KEYS = {"name", "className", "methods", "signInModule", "signInEndpointType", "doc"}
METHOD_KEYS = {"name", "params", "result", "stream", "authenticated", "queue", "raises", "doc"}
PARAM_KEYS = {"name", "type", "nullable", "fixed", "inferredType", "doc"}
ENDPOINT_TYPES = {"emailSignIn": "EmailSignInEndpoint", "tokenRefresh": "TokenRefreshEndpoint"}
MODULE_TYPES = {"SignInSuccess", "SignInUser"}
SPECIAL_FILES = {"endpoints_order.json", "sign_in_modules.json"}


class SchemaError(Exception):
    pass


def ident(name):
    return name + "_" if name in CPP_KEYWORDS else name


def snake(name):
    return re.sub(r"(?<=[a-z0-9])([A-Z])", r"_\1", name).lower()


class Types:
    """The record and enumeration names of the record schema, with the file that defines each."""

    def __init__(self, records_dir):
        self.records = {}
        self.enums = set()
        for fname in sorted(os.listdir(records_dir)):
            if not fname.endswith(".json"):
                continue
            with open(os.path.join(records_dir, fname), encoding="utf-8") as fh:
                data = json.load(fh)
            stem = fname[:-5]
            for r in data.get("records", []):
                self.records[r["name"]] = stem
            for e in data.get("enums", []):
                self.enums.add(e["name"])

    def check_name(self, word, where):
        if word not in self.records and word not in self.enums and word not in MODULE_TYPES:
            raise SchemaError(f"{where}: unknown type {word!r}")

    def param(self, word, nullable, where, stream=False):
        """The C++ parameter declaration type and the value type."""
        m = re.fullmatch(r"Stream<(\w+)>", word)
        if m:
            if not stream:
                raise SchemaError(f"{where}: an outgoing stream belongs to a stream method")
            value = f"OutgoingStream<{self.value_type(m.group(1), where)}>"
            return value, value
        if word.endswith("?"):
            raise SchemaError(f"{where}: an argument type never ends in '?'; use \"nullable\"")
        value = self.value_type(word, where, argument=True)
        if nullable:
            value = f"std::optional<{value}>"
        by_value = value in ("std::int64_t", "double", "bool") or word in self.enums
        return (value if by_value else f"const {value}&"), value

    def value_type(self, word, where, argument=False):
        simple = {"String": "std::string", "int": "std::int64_t", "double": "double", "bool": "bool",
                  "UUID": "UuidValue", "DateTime": "DateTime", "Map<String,String>": "StringMap",
                  "List<String>": "std::vector<std::string>", "List<UUID>": "std::vector<UuidValue>"}
        if word in simple:
            return simple[word]
        if word == "List<int>":
            if argument:
                return "QByteArray"
            return "std::vector<std::int64_t>"
        if word == "Pair<int,int>" and not argument:
            return "std::pair<std::int64_t, std::int64_t>"
        m = re.fullmatch(r"List<(\w+)>", word)
        if m:
            inner = m.group(1)
            self.check_name(inner, where)
            if inner in self.enums:
                return f"std::vector<{inner}>"
            if inner in MODULE_TYPES:
                raise SchemaError(f"{where}: no list of {inner}")
            return f"RecordList<{inner}>"
        if re.fullmatch(r"\w+", word):
            self.check_name(word, where)
            return word
        raise SchemaError(f"{where}: unknown type word {word!r}")

    def result(self, word, where):
        if word == "void":
            return "void"
        nullable = word.endswith("?")
        base = word[:-1] if nullable else word
        t = self.value_type(base, where)
        return f"std::optional<{t}>" if nullable else t

    def names_in(self, word):
        return re.findall(r"[A-Za-z_]\w*", word)


def load(schema_dir):
    with open(os.path.join(schema_dir, "endpoints_order.json"), encoding="utf-8") as fh:
        order = json.load(fh)["order"]
    endpoints = {}
    for fname in sorted(os.listdir(schema_dir)):
        if not fname.endswith(".json") or fname in SPECIAL_FILES:
            continue
        with open(os.path.join(schema_dir, fname), encoding="utf-8") as fh:
            data = json.load(fh)
        if set(data) != {"endpoints"}:
            raise SchemaError(f"{fname}: the only key is \"endpoints\"")
        for e in data["endpoints"]:
            if e["name"] in endpoints:
                raise SchemaError(f"{fname}: endpoint {e['name']} described twice")
            endpoints[e["name"]] = e
    if sorted(order) != sorted(endpoints) or len(set(order)) != len(order):
        missing = set(endpoints) ^ set(order)
        raise SchemaError(f"endpoints_order.json and the endpoint files disagree: {sorted(missing)}")
    with open(os.path.join(schema_dir, "sign_in_modules.json"), encoding="utf-8") as fh:
        modules = json.load(fh)["modules"]
    return [endpoints[n] for n in order], modules


def check_endpoint(e, types):
    unknown = set(e) - ENDPOINT_KEYS
    if unknown:
        raise SchemaError(f"endpoint {e['name']}: unknown key(s) {sorted(unknown)}")
    expected = "Endpoint" + e["name"][0].upper() + e["name"][1:]
    if e["className"] != expected:
        raise SchemaError(f"endpoint {e['name']}: className must be {expected}")
    if "signInEndpointType" in e and e["signInEndpointType"] not in ENDPOINT_TYPES:
        raise SchemaError(f"endpoint {e['name']}: unknown signInEndpointType {e['signInEndpointType']!r}")
    seen = set()
    for m in e["methods"]:
        where = f"{e['name']}.{m['name']}"
        unknown = set(m) - METHOD_KEYS
        if unknown:
            raise SchemaError(f"{where}: unknown key(s) {sorted(unknown)}")
        if m["name"] in seen and not m.get("stream"):
            raise SchemaError(f"{where}: method described twice")
        seen.add(m["name"])
        pnames = set()
        for p in m["params"]:
            unknown = set(p) - PARAM_KEYS
            if unknown:
                raise SchemaError(f"{where}({p.get('name')}): unknown key(s) {sorted(unknown)}")
            if p["name"] in pnames:
                raise SchemaError(f"{where}: parameter {p['name']} twice")
            if p["name"] == "method":
                raise SchemaError(f"{where}: a parameter may not be named \"method\"")
            pnames.add(p["name"])
            types.param(p["type"], p["nullable"], f"{where}({p['name']})", stream=bool(m.get("stream")))
        if m.get("stream"):
            check_stream(m, types, where)
        else:
            types.result(m["result"], where)


def check_stream(m, types, where):
    if m["name"] != "connect":
        raise SchemaError(f"{where}: a stream method is named \"connect\"")
    if m["result"] not in types.records:
        raise SchemaError(f"{where}: a stream pushes records; unknown record {m['result']!r}")
    for p in m["params"]:
        if is_stream(p["type"]) and p["nullable"]:
            raise SchemaError(f"{where}({p['name']}): an outgoing stream is never nullable")


def is_stream(word):
    return word.startswith("Stream<")


def streams(e):
    return [m for m in e["methods"] if m.get("stream")]


def stream_signature(m, types):
    params = ", ".join(f"{types.param(p['type'], p['nullable'], '', stream=True)[0]} {ident(p['name'])}"
                       for p in m["params"])
    return f"MethodStream<{m['result']}>", params


def unary(e):
    return [m for m in e["methods"] if not m.get("stream")]


def header_for(e, types, server_name):
    cls = e["className"]
    methods = unary(e)
    bases = ["EndpointProxy"]
    if "signInEndpointType" in e:
        bases.append(ENDPOINT_TYPES[e["signInEndpointType"]])
    uses_enums = any(n in types.enums for m in methods for p in m["params"] for n in types.names_in(p["type"])) or \
        any(n in types.enums for m in methods for n in types.names_in(m["result"]))
    uses_module = any("SignInSuccess" in m["result"] for m in methods)
    pushed = streams(e)
    lines = ["#pragma once", "", "// Generated from the endpoint schema; do not edit.", ""]
    lines.append('#include "protocol/endpoint_proxy.h"')
    if pushed:
        lines.append('#include "protocol/stream.h"')
    if methods or pushed:
        lines.append('#include "protocol/record_support.h"')
        lines.append('#include "protocol/records_fwd.h"')
    if uses_enums:
        lines.append('#include "protocol/record_enums.h"')
    lines += ["", "#include <QByteArray>", "", "#include <cstdint>", "#include <optional>", "#include <string>",
              "#include <utility>", "#include <vector>", "", "namespace tessarine_client {", ""]
    if uses_module:
        lines += ["struct SignInSuccess;", ""]
    if e.get("doc"):
        lines.append(f"// {e['doc']}")
    lines.append(f"class {cls} : {', '.join('public ' + b for b in bases)} {{")
    lines.append("public:")
    lines.append(f"    explicit {cls}(EndpointCaller& caller) : EndpointProxy(caller) {{}}")
    lines.append(f'    static constexpr std::string_view kName = "{server_name}";')
    lines.append("    std::string_view name() const override { return kName; }")
    lines.append("    std::pair<const EndpointMethodInfo*, std::size_t> methods() const override;")
    if methods:
        lines.append("")
    for m in methods:
        if m.get("doc"):
            lines.append(f"    // {m['doc']}")
        params = ", ".join(f"{types.param(p['type'], p['nullable'], '')[0]} {ident(p['name'])}" for p in m["params"])
        lines.append(f"    QCoro::Task<{types.result(m['result'], '')}> {ident(m['name'])}({params});")
    for m in pushed:
        result, params = stream_signature(m, types)
        lines.append(f"    // A stream of {m['result']} records; see protocol/stream.h.")
        lines.append(f"    {result} {ident(m['name'])}({params});")
    lines += ["};", "", "}  // namespace tessarine_client", ""]
    return "\n".join(lines)


def source_for(e, types, server_name, base):
    cls = e["className"]
    methods = unary(e)
    includes = set()
    module = False
    for m in methods:
        for p in m["params"]:
            if p["nullable"]:
                includes.update(types.records[n] for n in types.names_in(p["type"]) if n in types.records)
        for n in types.names_in(m["result"]):
            if n in types.records:
                includes.add(types.records[n])
            if n in MODULE_TYPES:
                module = True
    lines = ["// Generated from the endpoint schema; do not edit.", "", f'#include "protocol/endpoints/{base}.h"', ""]
    lines.append('#include "protocol/endpoint_call.h"')
    lines.append('#include "protocol/wire_args.h"')
    for stem in sorted(includes):
        lines.append(f'#include "protocol/definitions/{stem}.h"')
    if module:
        lines.append('#include "protocol/sign_in_modules.h"')
    if streams(e):
        lines.append('#include "protocol/stream.h"')
    lines += ["", "namespace tessarine_client {", "", "namespace {", ""]
    if methods:
        # Named per endpoint so that several endpoint files can share one unit in a unity build.
        lines.append(f"constexpr EndpointMethodInfo kMethodsOf{cls}[] = {{")
        for m in methods:
            lines.append(f'    {{"{m["name"]}", {len(m["params"])}, "{m["result"]}"}},')
        lines.append("};")
    lines += ["", "}  // namespace", ""]
    lines.append(f"std::pair<const EndpointMethodInfo*, std::size_t> {cls}::methods() const {{")
    if methods:
        lines.append(f"    return {{kMethodsOf{cls}, std::size(kMethodsOf{cls})}};")
    else:
        lines.append("    return {nullptr, 0};")
    lines.append("}")
    for m in methods:
        result = types.result(m["result"], "")
        params = ", ".join(f"{types.param(p['type'], p['nullable'], '')[0]} {ident(p['name'])}" for p in m["params"])
        auth = "false" if m.get("authenticated") is False else "true"
        lines += ["", f"QCoro::Task<{result}> {cls}::{ident(m['name'])}({params}) {{"]
        lines.append("    Json::object_t args;")
        if m["params"]:
            lines.append(f"    args.reserve({len(m['params'])});")
        for p in m["params"]:
            lines.append(f'    args.emplace_back("{p["name"]}", wire::arg({ident(p["name"])}));')
        lines.append(f'    return caller().callEndpoint<{result}>(std::string(kName), "{m["name"]}", std::move(args), {auth});')
        lines.append("}")
    for m in streams(e):
        result, params = stream_signature(m, types)
        plain = [p for p in m["params"] if not is_stream(p["type"])]
        outgoing = [p for p in m["params"] if is_stream(p["type"])]
        lines += ["", f"{result} {cls}::{ident(m['name'])}({params}) {{"]
        lines.append("    Json::object_t args;")
        for p in plain:
            lines.append(f'    args.emplace_back("{p["name"]}", wire::arg({ident(p["name"])}));')
        pairs = ", ".join(f'{{"{p["name"]}", {ident(p["name"])}.channel()}}' for p in outgoing)
        lines.append(f"    return caller().callStreamingEndpoint<{m['result']}>(std::string(kName), std::move(args), {{{pairs}}});")
        lines.append("}")
    lines += ["", "}  // namespace tessarine_client", ""]
    return "\n".join(lines)


def holder(struct, entries, doc):
    """A struct holding one proxy per entry (member, class, header base), with its lookup."""
    h = ["#pragma once", "", "// Generated from the endpoint schema; do not edit.", ""]
    for _, _, base in entries:
        h.append(f'#include "protocol/endpoints/{base}.h"')
    h += ["", "#include <string>", "#include <utility>", "#include <vector>", "", "namespace tessarine_client {", "",
          f"// {doc}", f"struct {struct} {{", f"    explicit {struct}(EndpointCaller& caller);", ""]
    for member, cls, _ in entries:
        h.append(f"    {cls} {ident(member)};")
    h += ["", "    // Every proxy by its server name, in this order; a new list on each call.",
          "    std::vector<std::pair<std::string, EndpointProxy*>> endpointRefLookup();",
          f"    static constexpr std::size_t kEndpointCount = {len(entries)};",
          "};", "", "}  // namespace tessarine_client", ""]
    c = ["// Generated from the endpoint schema; do not edit.", "",
         f'#include "protocol/{snake(struct)}.h"', "", "namespace tessarine_client {", ""]
    if entries:
        c.append(f"{struct}::{struct}(EndpointCaller& caller)")
        c.append("    : " + ",\n      ".join(f"{ident(m)}(caller)" for m, _, _ in entries) + " {}")
    else:
        c.append(f"{struct}::{struct}(EndpointCaller&) {{}}")
    c += ["", f"std::vector<std::pair<std::string, EndpointProxy*>> {struct}::endpointRefLookup() {{",
          "    return {"]
    for member, cls, _ in entries:
        c.append(f"        {{std::string({cls}::kName), &{ident(member)}}},")
    c += ["    };", "}", "", "}  // namespace tessarine_client", ""]
    return "\n".join(h), "\n".join(c)


def generate(schema_dir, records_dir, out):
    types = Types(records_dir)
    endpoints, modules = load(schema_dir)
    files = {}
    entries = []
    for e in endpoints:
        check_endpoint(e, types)
        base = "endpoint_" + snake(e["name"])
        files[f"protocol/endpoints/{base}.h"] = header_for(e, types, e["name"])
        files[f"protocol/endpoints/{base}.cpp"] = source_for(e, types, e["name"], base)
        entries.append((e["name"], e["className"], base))
    h, c = holder("ClientEndpoints", entries, "One proxy per server endpoint, in the client's fixed order.")
    files["protocol/client_endpoints.h"] = h
    files["protocol/client_endpoints.cpp"] = c

    core = [m for m in modules if m["key"] == "core"]
    if len(core) != 1 or "name" not in core[0]:
        raise SchemaError("sign_in_modules.json: one module with key \"core\" and a \"name\"")
    module_entries = []
    for e in core[0]["endpoints"]:
        check_endpoint(e, types)
        base = "endpoint_" + snake(core[0]["name"]) + "_" + snake(e["name"])
        server = core[0]["name"] + "." + e["name"]
        files[f"protocol/endpoints/{base}.h"] = header_for(e, types, server)
        files[f"protocol/endpoints/{base}.cpp"] = source_for(e, types, server, base)
        module_entries.append((e["name"], e["className"], base))
    h, c = holder("CoreModuleEndpoints", module_entries, "The sign-in core module's own proxies.")
    files["protocol/core_module_endpoints.h"] = h
    files["protocol/core_module_endpoints.cpp"] = c
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--schema", required=True, help="the folder of endpoint schema files")
    ap.add_argument("--records", required=True, help="the folder of record schema files")
    ap.add_argument("--out", required=True)
    ap.add_argument("--list-outputs", action="store_true")
    a = ap.parse_args()
    try:
        files = generate(a.schema, a.records, a.out)
    except (SchemaError, KeyError, json.JSONDecodeError) as err:
        print(f"generate_endpoints: error: {err}", file=sys.stderr)
        return 1
    if a.list_outputs:
        print(";".join(os.path.join(a.out, p) for p in sorted(files)))
        return 0
    for path, text in files.items():
        write_if_changed(os.path.join(a.out, path), text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
