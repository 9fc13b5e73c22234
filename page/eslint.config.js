// Lints for code that must run in an older Blink (Chromium 49 level).
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import compat from 'eslint-plugin-compat';
import esx from 'eslint-plugin-es-x';

const noHtmlSinks = {
  'no-restricted-properties': ['error',
    { property: 'innerHTML', message: 'Set text with textContent; engine data never becomes markup.' },
    { property: 'outerHTML', message: 'Set text with textContent.' },
    { property: 'insertAdjacentHTML', message: 'Build nodes instead.' },
    { object: 'document', property: 'write', message: 'Build nodes instead.' },
  ],
  'no-eval': 'error',
  'no-implied-eval': 'error',
  'no-new-func': 'error',
};

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'build/**', 'test/**', '../bench/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  { files: ['src/**/*.ts'], ...compat.configs['flat/recommended'] },
  { files: ['src/**/*.ts'], ...esx.configs['flat/restrict-to-es2016'] },
  {
    files: ['src/**/*.ts'],
    settings: { browsers: ['chrome 49'], lintAllEsApis: true },
    rules: {
      ...noHtmlSinks,
      // async functions and their awaits are lowered to generators by the bundler.
      'es-x/no-async-functions': 'off',
      // Class fields are lowered to constructor assignments by the bundler too;
      // the built script is linted again for what the engine must parse.
      'es-x/no-class-instance-fields': 'off',
      'es-x/no-class-static-fields': 'off',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', caughtErrorsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
);
