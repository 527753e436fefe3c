#!/usr/bin/python3
"""Checks the job runners' recipes in this folder.

The Kubernetes manifest is parsed as YAML (python3-yaml) and checked against
the Kubernetes API's own types, as the Kubernetes Python client
(python3-kubernetes) defines them: every field known, of its type, the
required ones present. Then what makes it work with tarvek: an indexed Job
whose pods run `tarvek --shard k8s` in the root on a shared volume, with
TARVEK_SHARD_COUNT equal to its completions. The shell scripts are checked
for syntax and for the tarvek command they run, and the README quotes the
GNU parallel lines as the scripts hold them.

Exit status 0 when everything holds; otherwise each fault on one line.
"""
import os
import re
import subprocess
import sys

import yaml

HERE = os.path.dirname(os.path.abspath(__file__))
faults = []


def fault(text):
    faults.append(text)


def check_model(value, type_name, where):
    """Checks `value` against the client's model or type `type_name`."""
    from kubernetes import client
    if value is None:
        return
    if type_name.startswith("list["):
        if not isinstance(value, list):
            return fault(f"{where}: a list expected")
        for i, item in enumerate(value):
            check_model(item, type_name[5:-1], f"{where}[{i}]")
        return
    if type_name.startswith("dict("):
        if not isinstance(value, dict):
            return fault(f"{where}: a mapping expected")
        inner = type_name[5:-1].split(", ", 1)[1]
        for key, item in value.items():
            check_model(item, inner, f"{where}.{key}")
        return
    simple = {"str": str, "int": int, "bool": bool, "float": (int, float), "object": object}
    if type_name in simple:
        if not isinstance(value, simple[type_name]) or (type_name == "int" and isinstance(value, bool)):
            fault(f"{where}: {type_name} expected, found {value!r}")
        return
    model = getattr(client, type_name)
    if not isinstance(value, dict):
        return fault(f"{where}: a {type_name} mapping expected")
    by_json = {json: attr for attr, json in model.attribute_map.items()}
    for key, item in value.items():
        if key not in by_json:
            fault(f"{where}: {key} is no field of {type_name}")
        else:
            check_model(item, model.openapi_types[by_json[key]], f"{where}.{key}")
    # The client's models refuse a missing required field when built.
    try:
        model(**{by_json[k]: "(checked above)" if isinstance(v, (dict, list)) else v for k, v in value.items() if k in by_json},
              local_vars_configuration=client.Configuration())
    except ValueError as e:
        fault(f"{where}: {e}")
    except TypeError:
        pass


def body_holding(obj, field):
    """The mapping nested in `obj` that holds `field`: a Job's body holds its
    pod template, the template's body its containers."""
    for value in obj.values():
        if isinstance(value, dict) and field in value:
            return value
    return {}


def check_manifest():
    path = os.path.join(HERE, "k8s-indexed-job.yaml")
    with open(path, encoding="utf-8") as f:
        job = yaml.safe_load(f)
    try:
        import kubernetes  # noqa: F401
        check_model(job, "V1Job", "Job")
    except ImportError:
        fault("python3-kubernetes is not installed: the manifest's schema is not checked")
    job_body = body_holding(job, "template")
    if job.get("kind") != "Job" or job.get("apiVersion") != "batch/v1":
        fault("the manifest is no batch/v1 Job")
    if job_body.get("completionMode") != "Indexed":
        fault("the Job is not indexed (completionMode: Indexed)")
    pod = body_holding(job_body.get("template", {}), "containers")
    if pod.get("restartPolicy") not in ("Never", "OnFailure"):
        fault("a Job's pods need restartPolicy Never or OnFailure")
    containers = pod.get("containers", [])
    if len(containers) != 1:
        return fault("one container expected")
    c = containers[0]
    command = c.get("command", []) + c.get("args", [])
    if command[:1] != ["tarvek"] or "--shard" not in command or command[command.index("--shard") + 1] != "k8s":
        fault(f"the container does not run tarvek --shard k8s: {command}")
    env = {e["name"]: e.get("value") for e in c.get("env", [])}
    if env.get("TARVEK_SHARD_COUNT") != str(job_body.get("completions")):
        fault("TARVEK_SHARD_COUNT differs from the Job's completions")
    mounts = {m["mountPath"]: m["name"] for m in c.get("volumeMounts", [])}
    volume = mounts.get(c.get("workingDir"))
    claims = {v["name"] for v in pod.get("volumes", []) if "persistentVolumeClaim" in v}
    if volume not in claims:
        fault("the working directory is not a shared volume (a PersistentVolumeClaim)")


def check_scripts():
    wanted = {
        "parallel-one-machine.sh": r"^parallel tarvek .*--shard \{\}/(\d+) ::: 0( \d+)*$",
        "parallel-several-machines.sh": r"^parallel --sshlogin .* tarvek .*--shard \{\}/(\d+) ::: 0( \d+)*$",
        "slurm-array.sh": r"^exec tarvek .*--shard slurm$",
    }
    with open(os.path.join(HERE, "..", "README.md"), encoding="utf-8") as f:
        readme = f.read()
    for name, pattern in wanted.items():
        path = os.path.join(HERE, name)
        if subprocess.run(["bash", "-n", path]).returncode != 0:
            fault(f"{name}: not valid shell")
        with open(path, encoding="utf-8") as f:
            lines = [l for l in f.read().splitlines() if re.match(pattern, l)]
        if len(lines) != 1:
            fault(f"{name}: no line runs tarvek as expected")
            continue
        match = re.match(pattern, lines[0])
        if name.startswith("parallel"):
            shares = lines[0].split(":::")[1].split()
            if shares != [str(k) for k in range(int(match.group(1)))]:
                fault(f"{name}: the shares are not 0 to N-1")
            shown = lines[0].replace('"$ROOT"', "/srv/tarvek")
            if shown not in readme:
                fault(f"README.md does not show the line of {name}: {shown}")
    with open(os.path.join(HERE, "slurm-array.sh"), encoding="utf-8") as f:
        if "#SBATCH" not in f.read():
            fault("slurm-array.sh: no #SBATCH lines")


check_manifest()
check_scripts()
for text in faults:
    print(text)
sys.exit(1 if faults else 0)
