#!/usr/bin/env python3
"""Folds the protocol schema (records, enumerations, endpoint methods) into one compact JSON text
and writes it as a C++ source, so the server reads its method table without the schema files."""

import argparse
import glob
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tessarine_client", "generator"))
from codegen_util import write_if_changed  # noqa: E402

DELIMITER = "tsschema"
SKIPPED_ENDPOINT_FILES = {"endpoints_order.json", "sign_in_modules.json"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--schema", required=True, help="the schema folder (records/, endpoints/)")
    parser.add_argument("--out", required=True, help="the C++ source to write")
    args = parser.parse_args()

    records, enums, endpoints = [], [], []
    for path in sorted(glob.glob(os.path.join(args.schema, "records", "*.json"))):
        with open(path, encoding="utf-8") as fh:
            data = json.load(fh)
        enums.extend({"name": e["name"], "values": e["values"]} for e in data.get("enums", []))
        for r in data.get("records", []):
            records.append({"name": r["name"], "fields": [
                {k: f[k] for k in ("name", "type", "presence", "default") if k in f}
                for f in r["fields"]]})
    for path in sorted(glob.glob(os.path.join(args.schema, "endpoints", "*.json"))):
        if os.path.basename(path) in SKIPPED_ENDPOINT_FILES:
            continue
        with open(path, encoding="utf-8") as fh:
            data = json.load(fh)
        for e in data["endpoints"]:
            methods = []
            for m in e["methods"]:
                method = {"name": m["name"], "result": m["result"], "params": [
                    {"name": p["name"], "type": p["type"], "nullable": bool(p.get("nullable"))}
                    for p in m["params"]]}
                if m.get("stream"):
                    method["stream"] = True
                if m.get("authenticated") is False:
                    method["authenticated"] = False
                methods.append(method)
            endpoints.append({"name": e["name"], "methods": methods})

    text = json.dumps({"records": records, "enums": enums, "endpoints": endpoints},
                      separators=(",", ":"), ensure_ascii=True)
    if ")" + DELIMITER + '"' in text:
        sys.exit("embed_schema: error: the schema text holds the literal's delimiter")
    # GCC takes long raw literals; split anyway so no single token grows without bound.
    chunks = [text[i:i + 16000] for i in range(0, len(text), 16000)]
    body = "\n".join('R"%s(%s)%s"' % (DELIMITER, c, DELIMITER) for c in chunks)
    source = ("// Generated from the protocol schema; do not edit.\n\n"
              "namespace tessarine_server::data {\n\n"
              "extern const char kSchemaJson[];\n"
              "const char kSchemaJson[] =\n%s;\n\n"
              "}  // namespace tessarine_server::data\n" % body)
    write_if_changed(args.out, source)


if __name__ == "__main__":
    main()
