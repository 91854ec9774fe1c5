// Glue between script code and the host. Evaluated once per engine; gives the functions the host calls.
(function (bridge) {
    'use strict';
    const identifier = /^[A-Za-z_$][\w$]*$/;
    const global = Function('return this')(); // the engine's global object (no global here)
    // A proxy and its object wrapper refer to each other through keys that no script can name. Nothing else
    // refers to either, so both go when scripts drop them (a map from wrapper to proxy would keep every wrapper,
    // and with it every object a script ever touched, alive for the life of the engine).
    const proxyKey = Symbol('proxy');
    const wrapperKey = Symbol('wrapper');

    // Every call on a host object goes through the bridge, which turns failures into catchable errors.
    function wrap(wrapper) {
        if (wrapper === null || wrapper === undefined)
            return null;
        let proxy = wrapper[proxyKey];
        if (proxy)
            return proxy;
        const methods = new Map();
        proxy = new Proxy(Object.create(null), {
            get(target, name) {
                if (name === wrapperKey)
                    return wrapper;
                if (typeof name !== 'string')
                    return undefined;
                const kind = bridge.kind(wrapper, name);
                if (kind === 2) {
                    let f = methods.get(name);
                    if (!f) {
                        f = function (...args) { return bridge.call(wrapper, name, args.map(unwrap)); };
                        methods.set(name, f);
                    }
                    return f;
                }
                return kind === 1 ? bridge.get(wrapper, name) : undefined;
            },
            set(target, name, value) {
                if (typeof name !== 'string')
                    return false;
                bridge.put(wrapper, name, unwrap(value));
                return true;
            },
            has(target, name) { return typeof name === 'string' && bridge.kind(wrapper, name) !== 0; },
        });
        wrapper[proxyKey] = proxy;
        return proxy;
    }

    function unwrap(value) {
        if (value !== null && typeof value === 'object') {
            const wrapper = value[wrapperKey];
            if (wrapper)
                return wrapper;
            if (Array.isArray(value))
                return value.map(unwrap);
        }
        return value;
    }

    // The names a project's code sees besides its own: filled by the host, then the root object's members.
    function makeScope(table, rootHolder) {
        function rootHas(name) { return rootHolder.root !== null && bridge.kind(rootHolder.root, name) !== 0; }
        function lookup(name) {
            if (Object.prototype.hasOwnProperty.call(table, name))
                return table[name];
            if (name in global)
                return global[name];
            return rootHas(name) ? wrap(rootHolder.root)[name] : undefined;
        }
        const scope = new Proxy(Object.create(null), {
            has(target, name) {
                if (typeof name !== 'string')
                    return false;
                if (Object.prototype.hasOwnProperty.call(table, name))
                    return true;
                return !(name in global) && rootHas(name);
            },
            get(target, name) {
                if (typeof name !== 'string')
                    return undefined;
                return lookup(name);
            },
            set(target, name, value) {
                if (Object.prototype.hasOwnProperty.call(table, name) || rootHolder.root === null)
                    return false;
                wrap(rootHolder.root)[name] = value;
                return true;
            },
        });
        return { scope, lookup };
    }

    // A module's code runs inside a function of its own; what it declares at its top level is its namespace.
    function compile(factory, scopeInfo) {
        const inner = factory(scopeInfo.scope);
        return function member(name) {
            if (typeof name !== 'string' || !identifier.test(name))
                return undefined;
            let value;
            try {
                value = inner(name);
            } catch (e) {
                if (e instanceof ReferenceError)
                    return undefined;
                throw e;
            }
            // a name the module does not declare resolves to what lies outside it
            return value === scopeInfo.lookup(name) ? undefined : value;
        };
    }

    function namespace(record) {
        return new Proxy(Object.create(null), {
            get(target, name) { return record.member ? record.member(name) : undefined; },
            has(target, name) { return record.member ? record.member(name) !== undefined : false; },
            set() { return false; },
        });
    }

    // Runs a function; what it throws, whatever its type, comes back as {ok: false, error}.
    function call(fn, args) {
        try {
            return { ok: true, value: fn.apply(undefined, args) };
        } catch (e) {
            return { ok: false, error: e };
        }
    }

    function createObject(progId) { return bridge.createObject(String(progId)); }

    return { wrap, unwrap, makeScope, compile, namespace, call, CreateObject: createObject };
})
