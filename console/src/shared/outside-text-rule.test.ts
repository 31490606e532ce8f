import path from 'node:path';
import ts from 'typescript';
import { describe, expect, test } from 'vitest';

// The one rule for text from outside (the Supervisor's records, model output, mail, a repository,
// a guest, the Supervisor's own error texts): the page shows it only through the shared pieces
// (`OutsideText`, `SafeName`, `BidiText`, `outsideName`), which bound it and show its direction
// controls. This check reads the console with the TypeScript compiler, which the build already
// uses, and fails on any text child, tooltip, accessible name or display prop of a component that
// takes such a text without them. A lint rule would need a linter this project does not carry;
// a branded record type would still be a `string` wherever a string goes, so only the type
// checker can tell where a text came from: a member declared by a record schema, a name
// destructured from one, a constant that holds one, or an error's message. A component that
// takes outside text declares the prop `Outside` (a plain string to the compiler): callers may
// hand it anything, and inside the component the prop counts as outside text.
// A model file's line or function result that holds outside text declares it `Outside` too (the
// check fails on one kept as a plain string), so a label built in a model is read as outside text
// wherever it is shown. What it cannot see: text pulled out of a blob (a tool call's JSON
// arguments); the browser sweep on the hostile world covers those.

const ROOT = path.resolve(import.meta.dirname, '../..');
const SOURCES = path.join(ROOT, 'src') + path.sep;
const RECORDS = path.join(SOURCES, 'records') + path.sep;

/** Components that render outside text safely, whatever prop it comes in. */
// (CopyButton copies its text and shows only its own label.)
const SAFE_COMPONENTS = new Set(['SafeName', 'OutsideText', 'BidiText', 'CopyButton']);
/** Helpers whose result is safe to show, whatever they were given. */
const SAFE_HELPERS = new Set(['outsideName']);
/** Helpers whose result is an outside text. */
const OUTSIDE_HELPERS = new Set(['failureText']);
/** String methods and functions that pass their text on. */
const PASS_ON = new Set([
  'String', 'slice', 'substring', 'trim', 'trimStart', 'trimEnd', 'toUpperCase', 'toLowerCase', 'join', 'concat',
  'replace', 'replaceAll', 'padStart', 'padEnd', 'at', 'split', 'map', 'filter', 'toString',
]);
/** Record members whose schema admits no free text (dates, hashes, addresses). */
const CLOSED_SCHEMA = /^(Timestamp|DateText|Sha256|CommitSha|Email)\b/;
/** The Supervisor's identifiers: references and keys, not shown as text. */
const IDENTIFIER = /^(id|\w+Id)$/;
/** Attributes the page shows or reads out. */
const SHOWN_ATTRIBUTES = new Set([
  'title', 'aria-label', 'alt', 'placeholder', 'aria-description', 'aria-valuetext', 'aria-roledescription', 'label',
]);
/** Props of the console's own components that they show or read out. */
const SHOWN_PROPS = new Set([...SHOWN_ATTRIBUTES, 'heading', 'description', 'summary', 'hint', 'detail', 'message', 'caption', 'text', 'ariaLabel']);

export interface RawUse {
  at: string;
  text: string;
}

function hasFreeString(type: ts.Type): boolean {
  if (type.isUnion()) return type.types.some(hasFreeString);
  return (type.flags & ts.TypeFlags.String) !== 0 || (type.flags & ts.TypeFlags.TemplateLiteral) !== 0;
}

/** A prop, parameter or member the console itself declares as taking outside text. */
function declaredOutsideText(declaration: ts.Declaration): boolean {
  const type = (declaration as { type?: ts.TypeNode }).type;
  return type !== undefined && /\bOutside\b/.test(type.getText());
}

/** A member of a record schema that admits free text, or a member declared `Outside`. */
function fromRecordSchema(symbol: ts.Symbol | undefined): boolean {
  return (
    symbol?.declarations?.some((declaration) => {
      if (declaredOutsideText(declaration)) return true;
      if (!declaration.getSourceFile().fileName.startsWith(RECORDS)) return false;
      const schema = ts.isPropertyAssignment(declaration) ? declaration.initializer.getText() : '';
      return !CLOSED_SCHEMA.test(schema);
    }) ?? false
  );
}

function calleeName(call: ts.CallExpression): string | undefined {
  const callee = call.expression;
  if (ts.isIdentifier(callee)) return callee.text;
  if (ts.isPropertyAccessExpression(callee)) return callee.name.text;
  return undefined;
}

/** Raw uses of outside text in the console's sources. */
export function rawOutsideUses(program: ts.Program, files: readonly string[]): RawUse[] {
  const checker = program.getTypeChecker();
  const found: RawUse[] = [];

  // Whether an expression's value may hold outside text that has not passed a safe piece.
  // With `ids` false, the Supervisor's identifiers (`id`, `taskId`) do not count: a key or a
  // reference made of them is not shown text.
  const outside = (node: ts.Node, seen: Set<ts.Node>, ids = true): boolean => {
    if (seen.has(node)) return false;
    seen.add(node);
    if (ts.isParenthesizedExpression(node) || ts.isAsExpression(node) || ts.isNonNullExpression(node) || ts.isSatisfiesExpression(node)) {
      return outside(node.expression, seen, ids);
    }
    if (ts.isConditionalExpression(node)) return outside(node.whenTrue, seen, ids) || outside(node.whenFalse, seen, ids);
    if (ts.isBinaryExpression(node)) return outside(node.left, seen, ids) || outside(node.right, seen, ids);
    if (ts.isTemplateExpression(node)) return node.templateSpans.some((span) => outside(span.expression, seen, ids));
    if (ts.isArrowFunction(node)) return !ts.isBlock(node.body) && outside(node.body, seen, ids);
    if (ts.isCallExpression(node)) {
      const name = calleeName(node);
      if (name === undefined || SAFE_HELPERS.has(name)) return false;
      if (OUTSIDE_HELPERS.has(name)) return true;
      if (returnsOutside(node)) return true;
      if (!PASS_ON.has(name)) return false;
      const receiver = ts.isPropertyAccessExpression(node.expression) ? [node.expression.expression] : [];
      return [...receiver, ...node.arguments].some((part) => outside(part, seen, ids));
    }
    if (ts.isPropertyAccessExpression(node) || ts.isElementAccessExpression(node)) {
      if (!hasFreeString(checker.getTypeAtLocation(node))) return false;
      // A looked-up entry (labels[kind]) is what the table holds, not the key it was found by.
      const member = ts.isPropertyAccessExpression(node) ? node.name : ts.isStringLiteral(node.argumentExpression) ? node.argumentExpression : null;
      if (member !== null && !ids && IDENTIFIER.test(member.text)) return false;
      if (member !== null && fromRecordSchema(checker.getSymbolAtLocation(member))) return true;
      // An error's message: the Supervisor's error texts among them.
      return ts.isPropertyAccessExpression(node) && node.name.text === 'message' && isError(checker.getTypeAtLocation(node.expression));
    }
    if (ts.isIdentifier(node)) {
      if (!hasFreeString(checker.getTypeAtLocation(node))) return false;
      const symbol = checker.getSymbolAtLocation(node);
      return symbol?.declarations?.some((declaration) => declaredOutside(declaration, seen)) ?? false;
    }
    return false;
  };

  // A function of the console's own whose result is declared `Outside`.
  const returnsOutside = (call: ts.CallExpression): boolean => {
    const declaration = checker.getResolvedSignature(call)?.getDeclaration();
    const type = declaration === undefined ? undefined : (declaration as { type?: ts.TypeNode }).type;
    // The whole result, not a member of it (a list of choices with outside labels is not one).
    const parts = type === undefined ? [] : type.getText().replace(/\s/g, '').split('|');
    return parts.includes('Outside') && parts.every((part) => part === 'Outside' || part === 'null' || part === 'undefined');
  };

  const isError = (type: ts.Type): boolean =>
    type.isUnion() ? type.types.some(isError) : type.getProperty('message') !== undefined && type.getProperty('name') !== undefined && type.getProperty('stack') !== undefined;

  // A name destructured from a record, or a constant that holds outside text.
  const declaredOutside = (declaration: ts.Declaration, seen: Set<ts.Node>): boolean => {
    if (ts.isBindingElement(declaration) && ts.isObjectBindingPattern(declaration.parent)) {
      const source = checker.getTypeAtLocation(declaration.parent);
      const key = declaration.propertyName ?? declaration.name;
      const member = ts.isIdentifier(key) || ts.isStringLiteral(key) ? source.getProperty(key.text) : undefined;
      return fromRecordSchema(member);
    }
    if (ts.isVariableDeclaration(declaration) && declaration.initializer !== undefined) {
      const list = declaration.parent;
      return ts.isVariableDeclarationList(list) && (list.flags & ts.NodeFlags.Const) !== 0 && outside(declaration.initializer, seen);
    }
    return false;
  };

  const componentName = (tag: ts.JsxTagNameExpression): string | null => {
    const text = tag.getText();
    return /^[a-z][\w-]*$/.test(text) ? null : (text.split('.').pop() ?? text);
  };

  const report = (node: ts.Node, expression: ts.Expression, ids = true) => {
    if (!outside(expression, new Set(), ids)) return;
    const file = node.getSourceFile();
    const { line } = file.getLineAndCharacterOfPosition(node.getStart());
    found.push({ at: `${path.relative(ROOT, file.fileName)}:${line + 1}`, text: node.getText().slice(0, 120) });
  };

  // The console's own string member or function result that outside text is put into without
  // declaring it `Outside`: what reads it later would see a plain string.
  const ownPlainString = (declaration: ts.Declaration | undefined): boolean => {
    if (declaration === undefined || declaredOutsideText(declaration)) return false;
    // A literal's own member (no declared type behind it) is read as what it holds.
    if (ts.isPropertyAssignment(declaration) || ts.isShorthandPropertyAssignment(declaration)) return false;
    const file = declaration.getSourceFile().fileName;
    return file.startsWith(SOURCES) && !file.startsWith(RECORDS) && !file.endsWith('.d.ts');
  };
  const laundered = (node: ts.Node, expression: ts.Expression, declaration: ts.Declaration | undefined) => {
    if (ownPlainString(declaration)) report(node, expression, false);
  };

  const visit = (node: ts.Node): void => {
    if ((ts.isPropertyAssignment(node) || ts.isShorthandPropertyAssignment(node)) && ts.isObjectLiteralExpression(node.parent)) {
      const name = node.name.getText();
      const member = IDENTIFIER.test(name) || name === 'key' ? undefined : checker.getContextualType(node.parent)?.getProperty(name);
      const value = ts.isPropertyAssignment(node) ? node.initializer : node.name;
      const declaration = member?.declarations?.[0];
      if (declaration !== undefined && hasFreeString(checker.getTypeOfSymbolAtLocation(member!, node))) laundered(node, value, declaration);
    }
    if ((ts.isReturnStatement(node) && node.expression !== undefined) || (ts.isArrowFunction(node) && !ts.isBlock(node.body))) {
      const expression = ts.isReturnStatement(node) ? node.expression! : (node as ts.ArrowFunction).body as ts.Expression;
      let fn: ts.Node | undefined = node;
      while (fn !== undefined && !ts.isFunctionLike(fn)) fn = fn.parent;
      if (fn !== undefined && ts.isArrowFunction(node)) fn = node;
      const signature = fn === undefined ? undefined : checker.getSignatureFromDeclaration(fn as ts.SignatureDeclaration);
      const result = signature === undefined ? undefined : checker.getReturnTypeOfSignature(signature);
      if (fn !== undefined && result !== undefined && hasFreeString(result) && !ts.isObjectLiteralExpression(expression) && !ts.isJsxElement(expression)) {
        const named = ts.isFunctionDeclaration(fn) || ts.isMethodDeclaration(fn) || (ts.isArrowFunction(fn) && ts.isVariableDeclaration(fn.parent));
        if (named) laundered(node, expression, fn as ts.Declaration);
      }
    }
    if (ts.isJsxExpression(node) && node.expression !== undefined && (ts.isJsxElement(node.parent) || ts.isJsxFragment(node.parent))) {
      const owner = ts.isJsxElement(node.parent) ? componentName(node.parent.openingElement.tagName) : null;
      if (owner === null || !SAFE_COMPONENTS.has(owner)) report(node, node.expression);
    }
    if (ts.isJsxAttribute(node) && node.initializer !== undefined && ts.isJsxExpression(node.initializer) && node.initializer.expression !== undefined) {
      const owner = componentName(node.parent.parent.tagName);
      const name = node.name.getText();
      // A component's prop declared `Outside` is its own to show safely: the check reads it there.
      const prop = checker.getContextualType(node.parent)?.getProperty(name);
      const takesOutside = prop?.declarations?.some(declaredOutsideText) ?? false;
      const shown = owner === null ? SHOWN_ATTRIBUTES.has(name) : !SAFE_COMPONENTS.has(owner) && !takesOutside && SHOWN_PROPS.has(name);
      if (shown) report(node, node.initializer.expression);
    }
    ts.forEachChild(node, visit);
  };
  for (const name of files) {
    const file = program.getSourceFile(name);
    if (file !== undefined) visit(file);
  }
  return found;
}

function consoleProgram(extra: Record<string, string> = {}): { program: ts.Program; files: string[] } {
  const parsed = ts.getParsedCommandLineOfConfigFile(path.join(ROOT, 'tsconfig.app.json'), {}, {
    ...ts.sys,
    onUnRecoverableConfigFileDiagnostic: (diagnostic) => {
      throw new Error(ts.flattenDiagnosticMessageText(diagnostic.messageText, '\n'));
    },
  })!;
  const files = parsed.fileNames.filter((name) => /\.tsx?$/.test(name) && !/\.test\.tsx?$|[\\/]testing[\\/]/.test(name));
  const host = ts.createCompilerHost(parsed.options);
  const read = host.readFile.bind(host);
  host.readFile = (name) => extra[path.resolve(name)] ?? read(name);
  const names = [...files, ...Object.keys(extra)];
  return { program: ts.createProgram(names, parsed.options, host), files: names };
}

// A screen of raw and safe uses, read beside the console's own files.
const PROBE = path.join(ROOT, 'src', 'shared', 'outside-text-probe.tsx');
const PROBE_SOURCE = `
  import type { Task } from '../records';
  import { SafeName, outsideName, type Outside } from '.';
  interface Line { text: string; ref: string }
  interface SafeLine { text: Outside }
  function titleLine(task: Task): string { return \`Task \${task.title}\`; }
  function titleOf(task: Task): Outside { return task.title; }
  const lineOf = (task: Task): Line => ({ text: task.prompt, ref: task.id });
  const safeLineOf = (task: Task): SafeLine => ({ text: task.prompt });
  export function Probe({ task, error }: { task: Task; error: Error }) {
    const { title } = task;
    const reason = task.stateReason ?? 'none';
    return (
      <div title={task.title} aria-label={\`Task \${title}\`}>
        {task.prompt}
        {reason}
        {error.message}
        {titleOf(task)}
        {safeLineOf(task).text}
        {lineOf(task).ref}
        <SafeName text={task.title} />
        <SafeName text={titleOf(task)} />
        <span title={outsideName(task.title)}>{task.id.length}</span>
        {task.createdAt}
        {titleLine(task).length}
      </div>
    );
  }
`;

describe('outside text on the page', () => {
  // One read of the console serves both cases (it takes a while on a loaded machine).
  let built: ReturnType<typeof consoleProgram> | undefined;
  const program = () => (built ??= consoleProgram({ [PROBE]: PROBE_SOURCE }));

  test('reaches text, tooltips and accessible names only through the shared pieces', { timeout: 240_000 }, () => {
    const { program: read, files } = program();
    const uses = rawOutsideUses(read, files.filter((name) => name !== PROBE));
    expect(uses.map(({ at, text }) => `${at}: ${text}`)).toEqual([]);
  });

  test('the check finds raw uses, outside text kept as a plain string, and passes the safe ones', { timeout: 240_000 }, () => {
    const raw = rawOutsideUses(program().program, [PROBE]).map(({ text }) => text);
    expect(raw).toEqual([
      // Kept in a plain string where the console declares one: what reads it later sees no outside text.
      'return `Task ${task.title}`;',
      'text: task.prompt',
      'title={task.title}',
      'aria-label={`Task ${title}`}',
      '{task.prompt}',
      '{reason}',
      '{error.message}',
      '{titleOf(task)}',
      '{safeLineOf(task).text}',
    ]);
  });
});
