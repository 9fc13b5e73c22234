// Entry point: read the saved settings and start the page.
import { loadSettings, safeStores } from './model/settings';
import { Controller } from './app/controller';
import { installShortcuts } from './app/shortcuts';
import { installHost } from './host';

function start(): void {
  const stores = safeStores();
  const controller = new Controller(loadSettings(stores), stores);
  controller.mount(document.body);
  installShortcuts(controller);
  // Last: the program's events may now reach the mounted page.
  installHost();
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
else start();
