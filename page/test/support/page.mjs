// Reading the page from tests. Values cross as JSON text: the init script
// removes APIs that playwright's own value transfer would otherwise use.

export async function query(page, fn, arg) {
  const text = await page.evaluate(`JSON.stringify((${fn.toString()})(${JSON.stringify(arg === undefined ? null : arg)}))`);
  return text === undefined ? undefined : JSON.parse(text);
}

/** The rows of the task list as the user sees them. */
export function rows(page) {
  return query(page, () => Array.prototype.map.call(document.querySelectorAll('.row'), (r) => ({
    gid: r.getAttribute('data-gid'),
    visible: r.style.display !== 'none',
    selected: r.classList.contains('selected'),
    name: r.querySelector('.col-name').textContent,
    percent: r.querySelector('.bar-text').textContent,
    status: r.querySelector('.col-status').textContent,
    down: r.querySelector('.col-down').textContent,
  })).filter((r) => r.visible));
}

export async function waitFor(fn, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    try {
      last = await fn();
      if (last) return last;
    } catch (e) {
      last = e && e.message;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('timed out waiting for ' + what + '; last: ' + JSON.stringify(last));
}

export async function rowByName(page, name) {
  return (await rows(page)).find((r) => r.name === name);
}

/**
 * Clicks a task's row. Rows are pooled and rebound as the list refreshes, so a
 * row can move between finding it and clicking it: check and try again.
 */
export async function clickRow(page, gid, modifiers = []) {
  for (let attempt = 0; attempt < 5; attempt++) {
    const before = (await rows(page)).filter((r) => r.selected).map((r) => r.gid);
    await page.click(`.row[data-gid="${gid}"] .col-name`, { modifiers });
    const after = (await rows(page)).filter((r) => r.selected).map((r) => r.gid);
    const ok = modifiers.includes('Control') ? after.includes(gid) !== before.includes(gid) : after.includes(gid);
    if (ok) return;
    if (modifiers.includes('Control')) await page.click(`.row[data-gid="${after.find((g) => !before.includes(g)) || gid}"] .col-name`, { modifiers });
    await page.waitForTimeout(100);
  }
  throw new Error('could not click the row of ' + gid);
}

export function problemText(page) {
  return query(page, () => {
    const p = document.querySelector('.problem');
    return p && p.style.display !== 'none' ? p.textContent : '';
  });
}

/** Fails if the page ran script it should not have or threw. */
export async function assertClean(assert, page) {
  const alerts = await query(page, () => window.__alerts);
  assert.deepEqual(alerts, [], 'no injected script ran');
  assert.deepEqual(page.errors, [], 'no page errors');
}

// Actions that live in the tool bar's drop-down menus, by menu.
const MENU_OF = {
  resumeAll: 'more', pauseAll: 'more', purge: 'more', copyLinks: 'more', copyMagnet: 'more', taskOptions: 'more', stopSeeding: 'more', details: 'more',
  global: 'settings', connection: 'settings', theme: 'settings',
};

/** Runs a tool bar action as a user would: its button, or its item in the tool bar's drop-down menu. */
export async function act(page, name) {
  const menu = MENU_OF[name];
  if (!menu) {
    await page.click(`.toolbar [data-action="${name}"]`);
    return;
  }
  await page.click(`[data-menu="${menu}"]`);
  await page.click(`.menu [data-action="${name}"]`);
}
