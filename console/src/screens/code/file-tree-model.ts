// The code browser's file tree: built from the repo-relative paths the Supervisor lists,
// sorted the way people read names (file2 before file10), flattened into visible rows.

export interface TreeNode {
  name: string;
  path: string;
  kind: 'dir' | 'file';
  children: TreeNode[];
}

export interface TreeRow {
  node: TreeNode;
  /** 1 for the top level. */
  level: number;
  /** 1-based position among its siblings. */
  index: number;
  siblings: number;
  parent: string | null;
  expanded: boolean;
  /** Unique among the rows even when two share a path: a listed file twice, or a name that is both a file and a folder. */
  key: string;
}

const numeric = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });
const plain = new Intl.Collator();

function compareNodes(a: TreeNode, b: TreeNode): number {
  if (a.kind !== b.kind) return a.kind === 'dir' ? -1 : 1;
  return numeric.compare(a.name, b.name) || plain.compare(a.name, b.name);
}

function sortLevel(nodes: TreeNode[]): void {
  nodes.sort(compareNodes);
  for (const node of nodes) if (node.kind === 'dir') sortLevel(node.children);
}

export function buildFileTree(paths: readonly string[]): TreeNode[] {
  const top: TreeNode[] = [];
  const dirs = new Map<string, TreeNode>();
  for (const path of paths) {
    const segments = path.split('/').filter((segment) => segment !== '');
    let list = top;
    let prefix = '';
    segments.forEach((segment, i) => {
      const full = prefix === '' ? segment : `${prefix}/${segment}`;
      if (i === segments.length - 1) {
        list.push({ name: segment, path: full, kind: 'file', children: [] });
        return;
      }
      let dir = dirs.get(full);
      if (dir === undefined) {
        dir = { name: segment, path: full, kind: 'dir', children: [] };
        dirs.set(full, dir);
        list.push(dir);
      }
      list = dir.children;
      prefix = full;
    });
  }
  sortLevel(top);
  return top;
}

/** The folders above a path, outermost first: a/b/c.txt gives a, then a/b. */
export function ancestorDirs(path: string): string[] {
  const segments = path.split('/').filter((segment) => segment !== '');
  const result: string[] = [];
  for (let i = 1; i < segments.length; i++) result.push(segments.slice(0, i).join('/'));
  return result;
}

export function visibleRows(tree: readonly TreeNode[], isExpanded: (path: string) => boolean): TreeRow[] {
  const rows: TreeRow[] = [];
  const walk = (nodes: readonly TreeNode[], level: number, parent: string | null) => {
    nodes.forEach((node, i) => {
      const expanded = node.kind === 'dir' && isExpanded(node.path);
      rows.push({
        node,
        level,
        index: i + 1,
        siblings: nodes.length,
        parent,
        expanded,
        key: `${node.kind}:${node.path}:${i + 1}`,
      });
      if (expanded) walk(node.children, level + 1, node.path);
    });
  };
  walk(tree, 1, null);
  return rows;
}
